import { Mic } from 'lucide-preact';
import type { StartupTask, ViewDefinition } from '../app/views';
import { placeholderView } from '../views/PlaceholderView';
import { refreshRecordings } from './recording';

export const recordingsView: ViewDefinition = {
  id: 'recordings',
  label: 'Gravações',
  icon: Mic,
  group: 'upper',
  component: placeholderView('BIBLIOTECA', 'Gravações', Mic, 'Nenhuma gravação', 'As gravações em MP3 da sua pasta aparecem aqui.'),
};

export const initialRecordingsRefresh: StartupTask = (app) => {
  void refreshRecordings(app);
};
