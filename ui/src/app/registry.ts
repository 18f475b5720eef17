// The main window's features. A feature joins by adding its state, its view row or its start-up
// task here.
import { dialView } from '../roziva/view';
import { miniPlayerLink } from '../mini/mainLink';
import { trayEvents } from '../player/startup';
import { recordingStartup } from '../recordings/feature';
import { recordingsView } from '../recordings/view';
import { scheduledRecordings } from '../schedules/feature';
import { schedulesView } from '../schedules/view';
import { aboutView, contactView, settingsView } from '../settings/view';
import { statisticsStartup } from '../statistics/feature';
import { automaticUpdateCheck } from '../update/feature';
import { automaticSync, favoritesView, radiosView, warmSearch } from '../stations/view';
import { coverRefresh, topSongsView } from '../topsongs/view';
import type { StartupTask, ViewDefinition } from '../core/views';
import { noticesState } from '../notices/state';
import { playerState } from '../player/state';
import { recordingsState } from '../recordings/state';
import { schedulesState } from '../schedules/state';
import { settingsState } from '../settings/state';
import { stationsState } from '../stations/state';
import { themeState } from '../theme/state';
import { topSongsState } from '../topsongs/state';
import { updateState } from '../update/state';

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

export const STARTUP_TASKS: readonly StartupTask[] = [automaticSync, warmSearch, trayEvents, recordingStartup, scheduledRecordings, statisticsStartup, automaticUpdateCheck, miniPlayerLink, coverRefresh];

/** Each feature's part of the window state (see core/context.ts). */
export const STATE_SLICES = [noticesState, themeState, stationsState, playerState, recordingsState, schedulesState, topSongsState, updateState, settingsState] as const;
