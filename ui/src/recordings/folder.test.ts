import { describe, expect, it } from 'vitest';
import { shownFolder, USUAL_RECORDINGS_FOLDER } from './folder';

describe('shownFolder', () => {
  it.each([
    ['the stored Windows-style default means the shell\'s downloads folder', 'Downloads\\Ondalume', '~/Transferências/Ondalume', '~/Transferências/Ondalume'],
    ['any relative setting means the same folder', 'Gravações', '~/Downloads/Ondalume', '~/Downloads/Ondalume'],
    ['an absolute folder is shown as it is', '/media/ana/Rádio', '~/Downloads/Ondalume', '/media/ana/Rádio'],
    ['without a shell the usual folder stands in', 'Downloads\\Ondalume', undefined, USUAL_RECORDINGS_FOLDER],
    ['an empty answer from the shell counts as none', '', '', USUAL_RECORDINGS_FOLDER],
  ])('%s', (_case, folder, relativeMeans, shown) => {
    expect(shownFolder(folder, relativeMeans)).toBe(shown);
    expect(shownFolder(folder, relativeMeans)).not.toContain('\\');
  });

  // What a Windows shell hands over: its own paths, with backslashes.
  it.each([
    ['a drive path is absolute', 'D:\\Rádio', 'Downloads\\Ondalume', 'D:\\Rádio'],
    ['so is a drive path with forward slashes', 'D:/Rádio', 'Downloads\\Ondalume', 'D:/Rádio'],
    ['so is a network share', '\\\\servidor\\Rádio', 'Downloads\\Ondalume', '\\\\servidor\\Rádio'],
    ['a drive letter alone is not a folder', 'D:', 'Downloads\\Ondalume', 'Downloads\\Ondalume'],
  ])('%s', (_case, folder, relativeMeans, shown) => {
    expect(shownFolder(folder, relativeMeans)).toBe(shown);
  });
});
