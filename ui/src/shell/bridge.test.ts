import { describe, expect, it } from 'vitest';
import { DEFAULT_CONFIG, isDesktopShell, serviceConfig } from './bridge';

describe('serviceConfig', () => {
  it('uses the compiled-in addresses without a shell', () => {
    expect(isDesktopShell()).toBe(false);
    expect(serviceConfig(undefined)).toEqual(DEFAULT_CONFIG);
  });
  it('takes the shell values that are non-empty text, without a trailing slash on hosts', () => {
    expect(serviceConfig({ site: 'http://127.0.0.1:4100/', api: '', tiles: 7, support: 'x@y' })).toEqual({
      ...DEFAULT_CONFIG,
      site: 'http://127.0.0.1:4100',
      support: 'x@y',
    });
  });
});
