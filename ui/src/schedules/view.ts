import { Calendar } from '../icons';
import type { ViewDefinition } from '../core/views';
import { SchedulesView } from './SchedulesView';

export const schedulesView: ViewDefinition = {
  id: 'schedules',
  label: 'Agendamentos',
  icon: Calendar,
  group: 'upper',
  component: SchedulesView,
  badge: (app) => app.state.enabledScheduleCount.value,
};
