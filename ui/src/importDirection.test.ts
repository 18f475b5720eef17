// The UI's folders import in one direction: each folder only from itself and the folders
// listed before it here. A feature that needs something from a later folder is a sign that
// the thing belongs lower down (a wire type in shell/, a shared view part in components/), or
// that the later folder should hand it in through the context.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

/** Lowest first. `app` joins the features into the main window; main.tsx starts it. */
export const FOLDER_ORDER = [
  'shell',
  'icons',
  'styles',
  'state',
  'core',
  'theme',
  'components',
  'notices',
  'stations',
  'player',
  'mini',
  'editor',
  'recordings',
  'schedules',
  'statistics',
  'topsongs',
  'roziva',
  'update',
  'settings',
  'views',
  'app',
] as const;

const SRC = dirname(fileURLToPath(import.meta.url));

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(e.name) ? [path] : [];
  });
}

/** The folder under src/ a file lies in, or '' for the files at its root. */
function folderOf(file: string): string {
  const parts = relative(SRC, file).split(sep);
  return parts.length > 1 ? parts[0] : '';
}

/** The folder an import names: its first step under src/ (`../icons` is the icons folder). */
function importedFolder(importer: string, spec: string): string {
  return relative(SRC, resolve(dirname(importer), spec)).split(sep)[0];
}

/**
 * Every import that crosses into a folder not allowed to the importer, as "file: from -> to".
 * Tests may gather several features to check them together, so only shipped code counts.
 */
export function wrongWayImports(files: { path: string; text: string }[], order: readonly string[]): string[] {
  const found: string[] = [];
  for (const { path, text } of files) {
    const from = folderOf(path);
    if (from === '') continue;
    const rank = order.indexOf(from);
    const imports = ts.preProcessFile(text, true, true).importedFiles.map((f) => f.fileName);
    for (const spec of imports) {
      if (!spec.startsWith('.')) continue;
      const to = importedFolder(path, spec);
      if (to === from) continue;
      const toRank = order.indexOf(to);
      const line = `${relative(SRC, path)}: ${from} -> ${to}`;
      if ((rank < 0 || toRank < 0 || toRank > rank) && !found.includes(line)) found.push(line);
    }
  }
  return found;
}

describe('import direction between the UI folders', () => {
  const shipped = sourceFiles(SRC)
    .filter((p) => !/\.test\.tsx?$|\.test-support\.tsx?$/.test(p))
    .map((path) => ({ path, text: readFileSync(path, 'utf8') }));

  it('lists every folder of src/ in the order', () => {
    const folders = new Set(shipped.map((f) => folderOf(f.path)).filter((f) => f !== ''));
    expect([...folders].filter((f) => !(FOLDER_ORDER as readonly string[]).includes(f))).toEqual([]);
  });

  it('has no import from a later folder', () => {
    expect(wrongWayImports(shipped, FOLDER_ORDER)).toEqual([]);
  });

  it('finds upward, unlisted and dynamic imports and lets downward ones pass', () => {
    const at = (p: string) => join(SRC, p);
    const cases = [
      { path: at('stations/a.ts'), text: "import { x } from '../shell/bridge';\nimport './local';" },
      { path: at('shell/a.ts'), text: "import type { X } from '../recordings/types';" },
      { path: at('player/a.ts'), text: "const v = import('../settings/SettingsView');" },
      { path: at('player/b.ts'), text: "export { y } from '../attic/y';" },
    ];
    expect(wrongWayImports(cases, FOLDER_ORDER)).toEqual([
      'shell/a.ts: shell -> recordings',
      'player/a.ts: player -> settings',
      'player/b.ts: player -> attic',
    ]);
  });
});
