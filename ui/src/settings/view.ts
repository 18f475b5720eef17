import { Settings } from 'lucide-preact';
import type { ViewDefinition } from '../app/views';
import { placeholderView } from '../views/PlaceholderView';

export const settingsView: ViewDefinition = {
  id: 'settings',
  label: 'Configurações',
  icon: Settings,
  group: 'lower',
  maxWidth: 820,
  component: placeholderView('PREFERÊNCIAS', 'Configurações', Settings, 'Configurações', 'Pasta de gravações, aparência e estatísticas ficam aqui.'),
};
