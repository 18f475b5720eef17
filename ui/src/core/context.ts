// What every feature of the main window builds on: the window's state and the context its
// components reach through `useApp`. This module declares only what belongs to the window
// itself. Each feature adds its own signals and services from its state module (a
// `declare module '../core/context'` block there) and app/registry.ts builds them, so the
// features stay below the app that joins them and the compiler still sees one typed whole.
import type { ReadonlySignal, Signal } from '@preact/signals';
import type { CatalogueStorage } from '../state/catalogueStorage';
import type { AppSettings } from '../state/settings';
import type { TextStore } from '../state/storage';
import type { ViewId } from '../state/types';

export interface AppState {
  view: Signal<ViewId>;
  clock: Signal<number>;
  settings: Signal<AppSettings>;
}

export interface AppContext {
  state: AppState;
  store: TextStore | undefined;
  navigate(view: ViewId): void;
  /** Per-view reactions to entering and leaving, registered by the features. */
  viewHooks: Map<ViewId, { enter?(): void; leave?(): void }>;
}

/** What a feature's state is built from: the stored values and the window's own signals. */
export interface StateInputs {
  store: TextStore | undefined;
  now: number;
  /** base address of the ranking and logo service ('' when there is none) */
  apiBase: string;
  catalogueStorage: CatalogueStorage;
  view: ReadonlySignal<ViewId>;
}

/** A feature's part of the window state, built once per window. */
export type StateSlice<T extends object> = (inputs: StateInputs) => T;

let instance: AppContext | null = null;

/** Makes `ctx` the context `useApp` answers (one main window per document). */
export function provideApp(ctx: AppContext): void {
  instance = ctx;
}

export function useApp(): AppContext {
  if (!instance) throw new Error('the main window context is not built yet');
  return instance;
}
