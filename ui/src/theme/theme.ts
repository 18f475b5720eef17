import { KEYS, THEME_CHANGE_EVENT, readText, writeText, defaultStore, type TextStore } from '../state/storage';

export type Appearance = 'auto' | 'light' | 'dark';
export type ColorTheme = 'original' | 'tuning' | 'studio' | 'solar';

export interface ThemeSettings {
  appearance: Appearance;
  colorTheme: ColorTheme;
}

export interface Palette {
  id: ColorTheme;
  label: string;
  description: string;
  swatches: [string, string, string];
}

/** In the order the settings view lists them. */
export const PALETTES: readonly Palette[] = [
  { id: 'original', label: 'Original', description: 'Vermelho Ondalume e grafite', swatches: ['#e0262f', '#141617', '#f4f5f6'] },
  { id: 'tuning', label: 'Sintonia', description: 'Azul, ciano e grafite', swatches: ['#1677c8', '#0f9fb8', '#111820'] },
  { id: 'studio', label: 'Estúdio', description: 'Verde, petróleo e grafite', swatches: ['#14805e', '#087f8c', '#101918'] },
  { id: 'solar', label: 'Solar', description: 'Âmbar, azul profundo e branco', swatches: ['#b86b00', '#17324d', '#fff8e8'] },
];

export const DEFAULT_THEME: ThemeSettings = { appearance: 'auto', colorTheme: 'original' };

const APPEARANCES: readonly string[] = ['auto', 'light', 'dark'];

/** Each field is checked on its own; anything unreadable takes its default. */
export function parseTheme(raw: string | null): ThemeSettings {
  let value: unknown = null;
  if (raw) {
    try {
      value = JSON.parse(raw);
    } catch {
      value = null;
    }
  }
  const rec = value && typeof value === 'object' ? (value as Record<string, unknown>) : {};
  const appearance = typeof rec.appearance === 'string' && APPEARANCES.includes(rec.appearance)
    ? (rec.appearance as Appearance)
    : DEFAULT_THEME.appearance;
  const colorTheme = typeof rec.colorTheme === 'string' && PALETTES.some((p) => p.id === rec.colorTheme)
    ? (rec.colorTheme as ColorTheme)
    : DEFAULT_THEME.colorTheme;
  return { appearance, colorTheme };
}

export function loadTheme(store: TextStore | undefined = defaultStore()): ThemeSettings {
  return parseTheme(readText(KEYS.theme, store));
}

export function effectiveAppearance(theme: ThemeSettings, systemDark: boolean): 'light' | 'dark' {
  return theme.appearance === 'dark' || (theme.appearance === 'auto' && systemDark) ? 'dark' : 'light';
}

export const DARK_QUERY = '(prefers-color-scheme: dark)';

function systemPrefersDark(): boolean {
  return typeof matchMedia === 'function' && matchMedia(DARK_QUERY).matches;
}

export function applyTheme(theme: ThemeSettings): void {
  if (typeof document === 'undefined') return;
  const root = document.documentElement;
  root.setAttribute('data-appearance', effectiveAppearance(theme, systemPrefersDark()));
  root.setAttribute('data-palette', theme.colorTheme);
}

export function saveTheme(theme: ThemeSettings): void {
  writeText(KEYS.theme, JSON.stringify(theme));
  applyTheme(theme);
  window.dispatchEvent(new CustomEvent<ThemeSettings>(THEME_CHANGE_EVENT, { detail: theme }));
}

let initialised = false;

/** Once per document; later calls only re-apply. */
export function initTheme(): void {
  applyTheme(loadTheme());
  if (initialised || typeof window === 'undefined') return;
  initialised = true;
  if (typeof matchMedia === 'function') {
    matchMedia(DARK_QUERY).addEventListener('change', () => {
      const theme = loadTheme();
      if (theme.appearance === 'auto') applyTheme(theme);
    });
  }
  // Storage notifications reach the other documents of the origin, so a change in the main
  // window restyles the mini window at once.
  window.addEventListener('storage', (e) => {
    if (e.key === KEYS.theme) applyTheme(loadTheme());
  });
}
