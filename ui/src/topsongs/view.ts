import { Music } from '../icons';
import type { ViewDefinition } from '../app/views';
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
