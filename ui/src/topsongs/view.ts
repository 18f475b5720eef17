import { Music } from '../icons';
import type { ViewDefinition } from '../core/views';
import { openTopSongsView } from './feature';
import { onDemand } from '../core/onDemand';

export { coverRefresh } from './feature';

export const topSongsView: ViewDefinition = {
  id: 'topSongs',
  label: 'Top músicas',
  icon: Music,
  group: 'upper',
  component: onDemand(() => import('./TopSongsView').then((m) => m.TopSongsView)),
  onNavigate: openTopSongsView,
};
