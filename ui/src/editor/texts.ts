export const EDITOR_TEXTS = {
  waveformFailed:
    'A forma de onda não pôde ser carregada nesta máquina. O corte pelos marcadores continua disponível.',
} as const;
