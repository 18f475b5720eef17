import { describe, expect, it } from 'vitest';
import { formatLocation } from './location';

describe('formatLocation', () => {
  it.each([
    [{ city: 'Caxias do Sul', state: 'RS' }, 'Caxias do Sul, RS'],
    [{ city: '  ', state: 'RS' }, 'RS'],
    [{ city: ' Gramado ', state: '' }, 'Gramado'],
    [{ city: '', state: ' ' }, 'Online'],
    [{}, 'Online'],
    [{ city: 5, state: null }, 'Online'],
  ])('%j reads %j', (entry, text) => {
    expect(formatLocation(entry)).toBe(text);
  });
});
