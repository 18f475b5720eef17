// The main window's features. A feature joins by adding its view row or start-up task here.
import { dialView } from '../roziva/view';
import { miniPlayerLink } from '../mini/mainLink';
import { trayEvents } from '../player/startup';
import { recordingStartup } from '../recordings/feature';
import { recordingsView } from '../recordings/view';
import { schedulesView } from '../schedules/view';
import { aboutView, contactView, settingsView } from '../settings/view';
import { statisticsStartup } from '../statistics/feature';
import { automaticUpdateCheck } from '../update/feature';
import { automaticSync, favoritesView, radiosView, warmSearch } from '../stations/view';
import { coverRefresh, topSongsView } from '../topsongs/view';
import type { StartupTask, ViewDefinition } from './views';

/** In sidebar order: the first six form the upper group, the last three the lower one. */
export const VIEWS: readonly ViewDefinition[] = [
  radiosView,
  favoritesView,
  dialView,
  topSongsView,
  schedulesView,
  recordingsView,
  settingsView,
  contactView,
  aboutView,
];

export const STARTUP_TASKS: readonly StartupTask[] = [automaticSync, warmSearch, trayEvents, recordingStartup, statisticsStartup, automaticUpdateCheck, miniPlayerLink, coverRefresh];
