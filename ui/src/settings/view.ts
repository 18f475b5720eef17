import { Info, MessageCircle, Settings } from '../icons';
import type { ViewDefinition } from '../core/views';
import { onDemand } from '../core/onDemand';

export const settingsView: ViewDefinition = {
  id: 'settings',
  label: 'Configurações',
  icon: Settings,
  group: 'lower',
  maxWidth: 820,
  component: onDemand(() => import('./SettingsView').then((m) => m.SettingsView)),
};

export const contactView: ViewDefinition = {
  id: 'contact',
  label: 'Contato',
  icon: MessageCircle,
  group: 'lower',
  component: onDemand(() => import('./ContactView').then((m) => m.ContactView)),
  // the sidebar opens a fresh suggestion; a card's report action seeds it with its station
  onNavigate: (app) => {
    app.state.contactSeed.value = { kind: 'suggestion' };
  },
};

export const aboutView: ViewDefinition = {
  id: 'about',
  label: 'Sobre',
  icon: Info,
  group: 'lower',
  component: onDemand(() => import('./AboutView').then((m) => m.AboutView)),
};
