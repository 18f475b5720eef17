import { MessageCircle } from 'lucide-preact';
import type { ViewDefinition } from '../app/views';
import { placeholderView } from '../views/PlaceholderView';

export const contactView: ViewDefinition = {
  id: 'contact',
  label: 'Contato',
  icon: MessageCircle,
  group: 'lower',
  component: placeholderView('FALE CONOSCO', 'Contato', MessageCircle, 'Contato', 'Sugestões e avisos de rádios fora do ar chegam à equipe por aqui.'),
  // the sidebar opens a fresh suggestion; a card's report action seeds it with its station
  onNavigate: (app) => {
    app.state.contactSeed.value = { kind: 'suggestion' };
  },
};
