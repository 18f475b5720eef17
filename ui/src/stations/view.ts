import { effect } from '@preact/signals';
import { Heart, ListMusic } from '../icons';
import type { StartupTask, ViewDefinition } from '../core/views';
import { KEYS, readText } from '../state/storage';
import { syncDue } from './directory';
import { haystack } from './search';
import { StationsPage } from './StationsPage';
import { AUTO_SYNC_DELAY_MS } from './sync';

export const radiosView: ViewDefinition = {
  id: 'radios',
  label: 'Rádios',
  icon: ListMusic,
  group: 'upper',
  component: StationsPage,
};

export const favoritesView: ViewDefinition = {
  id: 'favorites',
  label: 'Favoritos',
  icon: Heart,
  group: 'upper',
  component: StationsPage,
  badge: (app) => app.state.favoriteCount.value,
};

/** Once per start: a directory sync 650 ms in, when the last one is a day old or unknown. */
export const automaticSync: StartupTask = (app) => {
  if (!syncDue(readText(KEYS.radiosLastSync, app.store), Date.now())) return;
  const timer = setTimeout(() => void app.syncDirectory(true), AUTO_SYNC_DELAY_MS);
  return () => clearTimeout(timer);
};

/**
 * Builds the search text of a new catalogue while the page is idle, so the first keystroke after
 * a large sync filters at once instead of lower-casing thousands of stations.
 */
export const warmSearch: StartupTask = (app) => {
  if (typeof requestIdleCallback !== 'function') return;
  let handle = 0;
  const stop = effect(() => {
    const list = app.state.catalogue.value;
    if (handle) cancelIdleCallback(handle);
    let i = 0;
    const step = (deadline: IdleDeadline) => {
      while (i < list.length && deadline.timeRemaining() > 1) haystack(list[i++]);
      handle = i < list.length ? requestIdleCallback(step) : 0;
    };
    handle = requestIdleCallback(step);
  });
  return () => {
    stop();
    if (handle) cancelIdleCallback(handle);
  };
};
