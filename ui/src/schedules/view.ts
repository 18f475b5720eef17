import { Calendar } from '../icons';
import type { ViewDefinition } from '../core/views';
import { onDemand } from '../core/onDemand';

export const schedulesView: ViewDefinition = {
  id: 'schedules',
  label: 'Agendamentos',
  icon: Calendar,
  group: 'upper',
  component: onDemand(() => import('./SchedulesView').then((m) => m.SchedulesView)),
  badge: (app) => app.state.enabledScheduleCount.value,
};
