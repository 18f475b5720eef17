// Random values for the property tests of everything that reads stored or received JSON. Most
// of what they make is almost right: the expected keys carrying values of the wrong type, so the
// loaders' interesting branches are reached rather than a first "not an object" test.

import fc from 'fast-check';

/** Stand-ins that `storedText` turns into JSON numbers that parse to ±Infinity. */
const INFINITY = '\u0000+inf';
const MINUS_INFINITY = '\u0000-inf';

/**
 * JSON text of a value, where the two stand-ins above become 1e999 and -1e999: the way a stored
 * or received text can hand a loader a number that is not finite.
 */
export function storedText(value: unknown): string {
  return JSON.stringify(value)
    .replaceAll(JSON.stringify(INFINITY), '1e999')
    .replaceAll(JSON.stringify(MINUS_INFINITY), '-1e999');
}

/** What parsing `storedText` gives: the value as a loader receives it from storage or a bridge. */
export function parsed(value: unknown): unknown {
  return JSON.parse(storedText(value));
}

/** Objects whose own keys shadow what every object inherits (as JSON.parse makes them). */
export const prototypeKeyed: fc.Arbitrary<unknown> = fc
  .constantFrom(
    '{"__proto__":{"id":"x","favorite":true,"enabled":true}}',
    '{"constructor":{"prototype":{"polluted":true}}}',
    '{"toString":1,"valueOf":2}',
    '{"hasOwnProperty":"no","length":3}',
  )
  .map((text) => JSON.parse(text) as unknown);

/** Values of every JSON type that are wrong where a loader expects something precise. */
export const oddValue: fc.Arbitrary<unknown> = fc.oneof(
  { weight: 6, arbitrary: fc.jsonValue({ maxDepth: 2 }) },
  {
    weight: 6,
    arbitrary: fc.constantFrom<unknown>(INFINITY, MINUS_INFINITY, -0, 1e308, 2 ** 53 + 2, 0.5, -1, 'NaN', 'Infinity', '1e999', '', ' ', '\u00a0', 'true', '0', '12'),
  },
  { weight: 3, arbitrary: prototypeKeyed },
  // a huge array where a short one or a scalar is expected
  { weight: 1, arbitrary: fc.array(fc.integer(), { minLength: 1000, maxLength: 3000 }) },
);

/** Mostly a value of the right kind, sometimes one of the wrong kind. */
export function almost<T>(valid: fc.Arbitrary<T>): fc.Arbitrary<unknown> {
  return fc.oneof({ weight: 3, arbitrary: valid }, { weight: 1, arbitrary: oddValue });
}

/**
 * A record with the model's keys, each one possibly missing or of the wrong type, sometimes
 * carrying prototype-named keys as well.
 */
export function almostRecord(model: Record<string, fc.Arbitrary<unknown>>): fc.Arbitrary<Record<string, unknown>> {
  const fields = Object.fromEntries(Object.entries(model).map(([k, a]) => [k, almost(a)]));
  return fc
    .tuple(fc.record(fields, { requiredKeys: [] }), fc.option(prototypeKeyed, { freq: 4 }))
    .map(([rec, extra]) => ({ ...(extra as object | null), ...rec }));
}

/** A list of almost-valid records mixed with values of other kinds. */
export function almostList(record: fc.Arbitrary<unknown>, maxLength = 25): fc.Arbitrary<unknown[]> {
  return fc.array(fc.oneof({ weight: 4, arbitrary: record }, { weight: 1, arbitrary: oddValue }), { maxLength });
}

/** Any value at all, including what no JSON text gives (NaN, bigint, boxed values, holes, maps). */
export const anyValue: fc.Arbitrary<unknown> = fc.anything({
  withBigInt: true,
  withBoxedValues: true,
  withDate: true,
  withMap: true,
  withSet: true,
  withNullPrototype: true,
  withSparseArray: true,
  withTypedArray: true,
});

export const shortText = fc.string({ maxLength: 12 });
export const finiteNumber = fc.double({ noNaN: true, noDefaultInfinity: true });
