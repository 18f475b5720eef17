import { Gauge } from 'lucide-preact';
import type { ViewDefinition } from '../app/views';
import { placeholderView } from '../views/PlaceholderView';

export const dialView: ViewDefinition = {
  id: 'dial',
  label: 'Roziva Vivo',
  icon: Gauge,
  group: 'upper',
  component: placeholderView('RECEPTOR', 'Roziva Vivo', Gauge, 'Roziva Vivo em breve', 'O dial com as rádios ao redor do seu ponto de escuta chega em uma próxima versão.'),
};
