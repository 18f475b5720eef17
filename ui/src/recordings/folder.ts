// The recordings folder as the user reads it. The backend takes a setting that is not an
// absolute path (the stored default "Downloads\Ondalume" among them) as the "Ondalume" folder
// in the user's downloads folder, whose real name only the shell knows; an absolute path is
// the folder itself.

import { shellFacts } from '../shell/desktopFacts';

/** Shown for a relative setting when no shell names the real folder (demonstration mode). */
export const USUAL_RECORDINGS_FOLDER = '~/Downloads/Ondalume';

export function shownFolder(folder: string, relativeMeans: string | undefined = shellFacts().recordingsFolder): string {
  if (folder.startsWith('/')) return folder;
  return relativeMeans || USUAL_RECORDINGS_FOLDER;
}
