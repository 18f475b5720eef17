import { signal } from '@preact/signals';
import type { AppState, StateInputs } from '../core/context';
import { serviceConfig } from '../shell/bridge';
import { textCatalogueStorage, type CatalogueStorage } from '../state/catalogueStorage';
import { normalizeSettings } from '../state/settings';
import { KEYS, readStoredJson, type TextStore } from '../state/storage';
import type { ViewId } from '../state/types';
import { STATE_SLICES } from './registry';

type Intersection<U> = (U extends unknown ? (part: U) => void : never) extends (whole: infer I) => void ? I : never;
type RegisteredState = Intersection<ReturnType<(typeof STATE_SLICES)[number]>>;

/**
 * The main window's state: its own signals (the view shown, the clock, the settings) and each
 * registered feature's. One instance per document; tests build their own. The catalogue comes
 * from its own storage (IndexedDB in the page), the rest from `store`.
 */
export function createAppState(
  store: TextStore | undefined,
  now = Date.now(),
  apiBase = serviceConfig().api,
  catalogueStorage: CatalogueStorage = textCatalogueStorage(store),
): AppState {
  const view = signal<ViewId>('radios');
  const own = {
    view,
    clock: signal(now),
    settings: signal(normalizeSettings(readStoredJson<unknown>(KEYS.settings, null, store))),
  };
  const inputs: StateInputs = { store, now, apiBase, catalogueStorage, view };
  // The compiler checks the whole against AppState: a feature that declares state but is not
  // registered fails the build here.
  const whole = Object.assign(own, ...STATE_SLICES.map((slice) => slice(inputs))) as typeof own & RegisteredState;
  return whole;
}
