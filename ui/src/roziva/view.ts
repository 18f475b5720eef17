import { Gauge } from '../icons';
import type { ViewDefinition } from '../core/views';
import { RozivaView } from './RozivaView';

export const dialView: ViewDefinition = {
  id: 'dial',
  label: 'Roziva Vivo',
  icon: Gauge,
  group: 'upper',
  component: RozivaView,
};
