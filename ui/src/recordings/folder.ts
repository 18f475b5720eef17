// The recordings folder as the user reads it. The backend takes a setting that is not an
// absolute path (the stored default "Downloads\Ondalume" among them) as the "Ondalume" folder
// in the user's downloads folder, whose real name only the shell knows (on Windows it names it
// with backslashes, "Downloads\Ondalume"); an absolute path, on Linux ("/media/…") or on
// Windows ("D:\Rádio", "\\servidor\pasta"), is the folder itself.

import { shellFacts } from '../shell/desktopFacts';

/** Shown for a relative setting when no shell names the real folder (demonstration mode). */
export const USUAL_RECORDINGS_FOLDER = '~/Downloads/Ondalume';

export function shownFolder(folder: string, relativeMeans: string | undefined = shellFacts().recordingsFolder): string {
  if (/^(\/|[A-Za-z]:[\\/]|\\\\)/.test(folder)) return folder;
  return relativeMeans || USUAL_RECORDINGS_FOLDER;
}
