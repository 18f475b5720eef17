import type { StartupTask } from '../core/views';
import { recordingFeature } from '../recordings/feature';
import { isDesktopShell } from '../shell/bridge';
import { Scheduler } from './scheduler';

/** In the desktop application, starts and stops recordings on the weekly schedules. */
export const scheduledRecordings: StartupTask = (app) => {
  if (!isDesktopShell()) return;
  const { recorder } = recordingFeature(app);
  const scheduler = new Scheduler(app.state, {
    recordStation: (station, schedule) => recorder.recordStation(station, schedule),
    finishRecording: () => recorder.finishRecording(),
    now: () => new Date(),
  });
  return () => scheduler.dispose();
};
