import { describe, expect, it } from 'vitest';
import type { RadioEntry } from '../stations/types';
import { encodeMailPart, initialForm, isContactValid, mailBody, mailtoAddress, type ContactForm } from './contact';

const form = (over: Partial<ContactForm>): ContactForm => ({ ...initialForm('suggestion'), ...over });

describe('when the form may be sent', () => {
  it.each<[string, Partial<ContactForm>, boolean]>([
    ['3 characters', { message: 'abc' }, false],
    ['3 characters with blanks around', { message: '   abc  ' }, false],
    ['4 characters', { message: 'abcd' }, true],
    ['offline without a station name', { kind: 'offline', message: 'não toca', radioName: '  ' }, false],
    ['offline with a station name', { kind: 'offline', message: 'não toca', radioName: 'Rádio X' }, true],
    ['new station with an ftp address', { kind: 'newRadio', message: 'incluam', radioName: 'X', streamUrl: 'ftp://a/b.mp3' }, false],
    ['new station with an HTTPS:// address', { kind: 'newRadio', message: 'incluam', radioName: 'X', streamUrl: ' HTTPS://a/b.mp3' }, true],
    ['new station without an address', { kind: 'newRadio', message: 'incluam', radioName: 'X' }, false],
    ['a suggestion ignores a stale address', { message: 'ideia', streamUrl: 'ftp://x' }, true],
  ])('%s → %s', (_n, over, valid) => expect(isContactValid(form(over))).toBe(valid));
});

describe('the prepared e-mail', () => {
  const caxias = { id: 'x', name: 'Rádio Caxias', city: 'Caxias do Sul', state: 'RS' } as RadioEntry;

  it('a report from a station card carries its name, city and state, and no empty lines of its own', () => {
    const f = { ...initialForm('offline', caxias), message: ' sem som desde ontem ' };
    expect(mailBody(f)).toBe(
      ['Assunto: Rádio fora do ar', 'Rádio: Rádio Caxias', 'Cidade: Caxias do Sul', 'Estado: RS', '', 'Mensagem:', 'sem som desde ontem'].join('\n'),
    );
  });

  it('keeps what was typed for another kind, trims it and upper-cases the state', () => {
    const f = form({ kind: 'suggestion', name: ' Ana ', city: 'São Paulo', state: 'sp', streamUrl: 'https://r/radio.mp3', message: 'oi oi' });
    expect(mailBody(f).split('\n').slice(0, 5)).toEqual([
      'Assunto: Sugestão ou dúvida',
      'Nome: Ana',
      'Cidade: São Paulo',
      'Estado: SP',
      'URL do stream: https://r/radio.mp3',
    ]);
  });

  it('encodes subject and body as UTF-8, leaving only the unreserved marks', () => {
    expect(encodeMailPart("Aa0-_.!~*'() ç&=?/#+\n")).toBe("Aa0-_.!~*'()%20%C3%A7%26%3D%3F%2F%23%2B%0A");
    expect(encodeMailPart('x\uD83Dy')).toBe('x%EF%BF%BDy'); // half an emoji does not throw
    const f = form({ message: 'Olá!' });
    expect(mailtoAddress('suporte@exemplo.com', f)).toBe(
      'mailto:suporte@exemplo.com?subject=Ondalume%20-%20Sugest%C3%A3o%20ou%20d%C3%BAvida' +
        '&body=Assunto%3A%20Sugest%C3%A3o%20ou%20d%C3%BAvida%0A%0AMensagem%3A%0AOl%C3%A1!',
    );
  });
});
