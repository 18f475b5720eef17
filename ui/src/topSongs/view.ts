import { Music } from 'lucide-preact';
import type { ViewDefinition } from '../app/views';
import { placeholderView } from '../views/PlaceholderView';

export const topSongsView: ViewDefinition = {
  id: 'topSongs',
  label: 'Top músicas',
  icon: Music,
  group: 'upper',
  component: placeholderView('RANKING DO DIA', 'Top músicas', Music, 'Ranking indisponível', 'O ranking das músicas mais tocadas aparece aqui.'),
};
