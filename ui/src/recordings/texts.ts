// What the recording features say to the user, in one place so tests hold the exact words.

export const RECORDING_TEXTS = {
  demoRecording: 'Modo de demonstração: a gravação real funciona no aplicativo para computador.',
  demoPlayback: 'A reprodução dos MP3 fica disponível no aplicativo para computador.',
  demoOpenFolder: 'A pasta será aberta diretamente no aplicativo para computador.',
  demoChooseFolder: 'A seleção de pasta fica disponível no aplicativo para computador.',
  startedManual: (name: string) => `Gravação de ${name} iniciada em MP3.`,
  startedScheduled: (name: string) => `Gravação agendada de ${name} iniciada em segundo plano.`,
  finished: 'Gravação finalizada e salva.',
  nothingRecorded: 'Nenhum áudio chegou da rádio; nada foi gravado.',
  deleted: 'Gravação excluída.',
  confirmDelete: (name: string) => `Excluir a gravação “${name}”? Esta ação não pode ser desfeita.`,
  playbackFailed: 'Não foi possível reproduzir esta gravação.',
  pausedForRecording: 'Pausada para ouvir uma gravação',
  pickFolderTitle: 'Escolher pasta de gravações',
  stalled: 'O arquivo não cresce há mais de 30 segundos. A rádio pode ter saído do ar.',
  stalledShort: 'SEM DADOS',
  trimSaved: (name: string) => `Trecho salvo em ${name}.`,
} as const;
