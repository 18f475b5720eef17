import { Calendar } from 'lucide-preact';
import type { ViewDefinition } from '../app/views';
import { placeholderView } from '../views/PlaceholderView';

export const schedulesView: ViewDefinition = {
  id: 'schedules',
  label: 'Agendamentos',
  icon: Calendar,
  group: 'upper',
  component: placeholderView('GRAVAÇÃO AUTOMÁTICA', 'Agendamentos', Calendar, 'Nenhum agendamento', 'As gravações semanais que você agendar aparecem aqui.'),
  badge: (app) => app.state.enabledScheduleCount.value,
};
