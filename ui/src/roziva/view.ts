import { Gauge } from '../icons';
import type { ViewDefinition } from '../core/views';
import { onDemand } from '../core/onDemand';

export const dialView: ViewDefinition = {
  id: 'dial',
  label: 'Roziva Vivo',
  icon: Gauge,
  group: 'upper',
  component: onDemand(() => import('./RozivaView').then((m) => m.RozivaView)),
};
