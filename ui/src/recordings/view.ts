import { Mic } from '../icons';
import type { ViewDefinition } from '../core/views';
import { recordingFeature } from './feature';
import { onDemand } from '../core/onDemand';

export const recordingsView: ViewDefinition = {
  id: 'recordings',
  label: 'Gravações',
  icon: Mic,
  group: 'upper',
  component: onDemand(() => import('./RecordingsView').then((m) => m.RecordingsView)),
  // a recording loaded for playback does not follow the user to another view
  onLeave: (app) => {
    if (app.state.playback.value.path !== null) recordingFeature(app).player.stop();
  },
};
