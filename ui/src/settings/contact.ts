// The contact form's rules: its kinds, when it may be sent, and the e-mail it prepares for the
// user's own mail program. The application itself sends nothing.

import type { RadioEntry } from '../stations/types';

export type ContactKind = 'suggestion' | 'newRadio' | 'offline';

export interface ContactKindInfo {
  kind: ContactKind;
  label: string;
  caption: string;
  title: string;
  text: string;
  subject: string;
}

export const CONTACT_KINDS: readonly ContactKindInfo[] = [
  {
    kind: 'suggestion',
    label: 'Sugestões',
    caption: 'Ideias, dúvidas e pedidos',
    title: 'Sugestão ou dúvida',
    text: 'Conte uma melhoria, dúvida ou pedido para o Ondalume.',
    subject: 'Ondalume - Sugestão ou dúvida',
  },
  {
    kind: 'newRadio',
    label: 'Nova rádio',
    caption: 'Enviar uma estação para análise',
    title: 'Adicionar uma rádio',
    text: 'Envie os dados da estação para avaliação e inclusão no site.',
    subject: 'Ondalume - Pedido de nova rádio',
  },
  {
    kind: 'offline',
    label: 'Rádio fora do ar',
    caption: 'Informar falha em uma estação',
    title: 'Rádio fora do ar',
    text: 'Avise quando uma estação não estiver tocando corretamente.',
    subject: 'Ondalume - Rádio fora do ar',
  },
];

export function kindInfo(kind: ContactKind): ContactKindInfo {
  return CONTACT_KINDS.find((k) => k.kind === kind) ?? CONTACT_KINDS[0];
}

export interface ContactForm {
  kind: ContactKind;
  name: string;
  radioName: string;
  city: string;
  state: string;
  streamUrl: string;
  message: string;
}

export function initialForm(kind: ContactKind, radio?: RadioEntry | null): ContactForm {
  return {
    kind,
    name: '',
    radioName: radio?.name ?? '',
    city: radio?.city ?? '',
    state: radio?.state ?? '',
    streamUrl: '',
    message: '',
  };
}

export const needsRadioName = (kind: ContactKind) => kind === 'newRadio' || kind === 'offline';
export const needsStationDetails = (kind: ContactKind) => kind === 'newRadio';

export function isContactValid(f: ContactForm): boolean {
  if (f.message.trim().length <= 3) return false;
  if (needsRadioName(f.kind) && f.radioName.trim() === '') return false;
  if (needsStationDetails(f.kind) && !/^https?:\/\//i.test(f.streamUrl.trim())) return false;
  return true;
}

/** Every typed value goes in, trimmed, even of fields the current kind does not show. */
export function mailBody(f: ContactForm): string {
  const line = (label: string, value: string) => (value.trim() === '' ? [] : [`${label}: ${value.trim()}`]);
  return [
    `Assunto: ${kindInfo(f.kind).title}`,
    ...line('Nome', f.name),
    ...line('Rádio', f.radioName),
    ...line('Cidade', f.city),
    ...line('Estado', f.state.toUpperCase()),
    ...line('URL do stream', f.streamUrl),
    '',
    'Mensagem:',
    f.message.trim(),
  ].join('\n');
}

const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/**
 * Percent-encodes UTF-8, leaving only A-Z a-z 0-9 - _ . ! ~ * ' ( ) as they are. Half of a
 * broken emoji (a lone surrogate, which has no UTF-8 form) becomes U+FFFD instead of stopping
 * the message from being prepared.
 */
export function encodeMailPart(text: string): string {
  return encodeURIComponent(text.replace(LONE_SURROGATE, '\uFFFD'));
}

export function mailtoAddress(support: string, f: ContactForm): string {
  return `mailto:${support}?subject=${encodeMailPart(kindInfo(f.kind).subject)}&body=${encodeMailPart(mailBody(f))}`;
}
