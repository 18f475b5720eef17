import { Music } from '../icons';
import type { ViewDefinition } from '../core/views';
import { openTopSongsView } from './feature';
import { TopSongsView } from './TopSongsView';

export { coverRefresh } from './feature';

export const topSongsView: ViewDefinition = {
  id: 'topSongs',
  label: 'Top músicas',
  icon: Music,
  group: 'upper',
  component: TopSongsView,
  onNavigate: openTopSongsView,
};
