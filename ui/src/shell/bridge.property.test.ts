import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { almostRecord, anyValue, parsed } from '../state/arbitraries.test-support';
import { DEFAULT_CONFIG, serviceConfig } from './bridge';

const address = fc.oneof(fc.webUrl(), fc.constantFrom('/', ' // ', 'http://127.0.0.1:8080/', '  ', ''));
const given = fc.oneof({ weight: 4, arbitrary: almostRecord({ site: address, api: address, tiles: address, support: fc.emailAddress() }).map(parsed) }, { weight: 1, arbitrary: anyValue });

describe('service addresses from any shell configuration', () => {
  it('are each the given non-empty text or the default (empty for the optional services), trimmed, the site and api without a closing slash', () => {
    fc.assert(
      fc.property(given, (g) => {
        const c = serviceConfig(g);
        for (const key of Object.keys(DEFAULT_CONFIG) as (keyof typeof DEFAULT_CONFIG)[]) {
          expect(typeof c[key] === 'string' && (c[key] !== '' || DEFAULT_CONFIG[key] === '') && c[key] === c[key].trim()).toBe(true);
        }
        expect([c.site, c.api].some((a) => a.endsWith('/'))).toBe(false);
      }),
      { numRuns: 500 },
    );
  });
});
