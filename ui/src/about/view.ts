import { Info } from 'lucide-preact';
import type { ViewDefinition } from '../app/views';
import { placeholderView } from '../views/PlaceholderView';

export const aboutView: ViewDefinition = {
  id: 'about',
  label: 'Sobre',
  icon: Info,
  group: 'lower',
  component: placeholderView('ONDALUME', 'Sobre', Info, 'Ondalume', 'Seu rádio, do seu jeito.'),
};
