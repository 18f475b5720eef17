import { describe, expect, it } from 'vitest';
import type { RadioEntry } from '../stations/types';
import { MemoryStore, KEYS } from '../state/storage';
import { bandById, bandOf, bandStations, type DialStation } from './bands';
import { dialFrequencies, knobDegrees, matchesAt, needlePercent, resetFrequency, scaleMarks, stepFrequency } from './dial';
import { formatDistance, formatFrequency, formatPoint } from './format';
import { DEFAULT_LOCATION, distanceKm } from './geo';
import { readDialBand, readDialLocation } from './storage';

function radio(fields: Partial<RadioEntry>): RadioEntry {
  return { id: fields.name ?? 'x', name: 'x', city: 'Cidade', state: 'UF', category: '', logo: '', streamUrl: 'http://s', notes: '', favorite: false, source: 'site', latitude: -23.55, longitude: -46.63, ...fields };
}

const SAO_PAULO = { latitude: -23.5505, longitude: -46.6333 };
const RIO = { latitude: -22.9068, longitude: -43.1729 };
const BRASILIA = { latitude: -15.7939, longitude: -47.8828 };

describe('band of a station', () => {
  it.each([
    ['typed am in kHz', { broadcastType: 'AM', frequencyUnit: 'kHz', frequency: 1230 }, 'am'],
    ['am limits included', { broadcastType: 'am', frequency: 520 }, 'am'],
    ['am upper limit', { frequencyUnit: 'KHZ', frequency: 1710 }, 'am'],
    ['am out of range, typed am without unit', { broadcastType: 'am', frequency: 1800 }, null],
    // typed "am" but given in MHz at an FM frequency: an FM station
    ['typed am, unit MHz, 98.1', { broadcastType: 'am', frequencyUnit: 'MHz', frequency: 98.1 }, 'fm'],
    // typed "fm" but given in kHz at an AM frequency: an AM station
    ['typed fm, unit kHz, 1000', { broadcastType: 'fm', frequencyUnit: 'kHz', frequency: 1000 }, 'am'],
    ['neither type nor unit', { frequency: 98.1 }, null],
    ['extended FM lower limit', { broadcastType: 'FM', frequency: 76.1 }, 'efm'],
    ['extended FM upper limit', { frequencyUnit: 'MHz', frequency: 87.4 }, 'efm'],
    ['gap between eFM and FM', { broadcastType: 'fm', frequency: 87.45 }, null],
    ['FM limits', { broadcastType: 'fm', frequency: 87.5 }, 'fm'],
    ['FM upper limit', { broadcastType: 'fm', frequency: 108 }, 'fm'],
    ['above FM', { broadcastType: 'fm', frequency: 108.1 }, null],
    ['frequency as text', { broadcastType: 'fm', frequency: '98.1' as unknown as number }, null],
    ['no coordinates', { broadcastType: 'fm', frequency: 98.1, latitude: undefined }, null],
    ['longitude as text', { broadcastType: 'fm', frequency: 98.1, longitude: '-46' as unknown as number }, null],
  ])('%s', (_name, fields, band) => {
    expect(bandOf(radio(fields))).toBe(band);
  });

  it('keeps catalogue order within a band', () => {
    const list = [radio({ name: 'b', broadcastType: 'fm', frequency: 99 }), radio({ name: 'am', broadcastType: 'am', frequency: 800 }), radio({ name: 'a', broadcastType: 'fm', frequency: 90 })];
    expect(bandStations(list, 'fm').map((r) => r.name)).toEqual(['b', 'a']);
  });
});

describe('distance', () => {
  it.each([
    ['São Paulo to Rio de Janeiro', SAO_PAULO, RIO, 357],
    ['São Paulo to Brasília', SAO_PAULO, BRASILIA, 873],
    ['Rio de Janeiro to Brasília', RIO, BRASILIA, 930],
  ])('%s', (_name, a, b, km) => {
    expect(distanceKm(a, b)).toBeGreaterThan(km - 5);
    expect(distanceKm(a, b)).toBeLessThan(km + 5);
    expect(distanceKm(b, a)).toBeCloseTo(distanceKm(a, b), 9);
  });

  it('is zero at the point itself and half the circumference at the antipode', () => {
    expect(distanceKm(RIO, RIO)).toBe(0);
    expect(distanceKm({ latitude: 0, longitude: 0 }, { latitude: 0, longitude: 180 })).toBeCloseTo(Math.PI * 6371, 6);
  });
});

describe('dial geometry', () => {
  it('sweeps the needle over the scale and the knob from -135 to +135 degrees', () => {
    const fm = bandById('fm');
    expect(needlePercent(fm, 87.5)).toBe(0);
    expect(needlePercent(fm, 108)).toBe(100);
    expect(needlePercent(fm, 97.75)).toBeCloseTo(50, 9);
    expect(knobDegrees(fm, 87.5)).toBe(-135);
    expect(knobDegrees(fm, 108)).toBe(135);
    expect(knobDegrees(bandById('am'), 1115)).toBeCloseTo(0, 9);
  });

  it('places the scale marks with the outer ones aligned on their edges', () => {
    const marks = scaleMarks(bandById('am'));
    expect(marks.map((m) => formatFrequency(m.value, 'am'))).toEqual(['520', '700', '900', '1.100', '1.300', '1.500', '1.710']);
    expect(marks[0]).toEqual({ value: 520, percent: 0, align: 'start' });
    expect(marks[6]).toEqual({ value: 1710, percent: 100, align: 'end' });
    expect(marks.slice(1, 6).every((m) => m.align === 'center' && m.percent > 0 && m.percent < 100)).toBe(true);
    expect(scaleMarks(bandById('efm'))[1].percent).toBeCloseTo((1.9 / 11.3) * 100, 9);
  });
});

describe('matching', () => {
  const fm = bandById('fm');
  const am = bandById('am');

  it('hears a station between two steps on both of them', () => {
    const stations = [radio({ broadcastType: 'fm', frequency: 98.55 })] as DialStation[];
    for (const dial of [98.5, 98.6]) expect(matchesAt(stations, fm, dial, SAO_PAULO)).toHaveLength(1);
    expect(matchesAt(stations, fm, 98.4, SAO_PAULO)).toHaveLength(0);
    expect(matchesAt(stations, fm, 98.7, SAO_PAULO)).toHaveLength(0);
  });

  it('does not hear an AM station exactly half a kHz away', () => {
    const stations = [radio({ broadcastType: 'am', frequency: 1000.5 })] as DialStation[];
    expect(matchesAt(stations, am, 1000, SAO_PAULO)).toHaveLength(0);
    expect(matchesAt(stations, am, 1000.1, SAO_PAULO)).toHaveLength(1);
  });

  it('orders by distance from the point, equal distances in catalogue order', () => {
    const stations = [
      radio({ name: 'far', broadcastType: 'fm', frequency: 98.5, ...BRASILIA }),
      radio({ name: 'near-1', broadcastType: 'fm', frequency: 98.5, ...RIO }),
      radio({ name: 'near-2', broadcastType: 'fm', frequency: 98.5, ...RIO }),
      radio({ name: 'other', broadcastType: 'fm', frequency: 99.5, ...RIO }),
    ] as DialStation[];
    const found = matchesAt(stations, fm, 98.5, SAO_PAULO);
    expect(found.map((m) => m.radio.name)).toEqual(['near-1', 'near-2', 'far']);
    expect(found[0].distance).toBeCloseTo(distanceKm(SAO_PAULO, RIO), 9);
    // moving the listening point changes which one is nearest
    expect(matchesAt(stations, fm, 98.5, BRASILIA)[0].radio.name).toBe('far');
  });
});

describe('dial frequencies, reset and stepping', () => {
  const fm = bandById('fm');

  it('rounds to the band precision and removes duplicates', () => {
    const stations = [91.04, 90, 90.02, 98.55].map((f) => radio({ broadcastType: 'fm', frequency: f })) as DialStation[];
    expect(dialFrequencies(stations, 'fm')).toEqual([90, 91, 98.6]);
    const amStations = [1230.4, 600, 1229.6].map((f) => radio({ broadcastType: 'am', frequency: f })) as DialStation[];
    expect(dialFrequencies(amStations, 'am')).toEqual([600, 1230]);
  });

  it('resets onto the selected station of the band, else the lowest station, else the band minimum', () => {
    const selected = radio({ broadcastType: 'fm', frequency: 98.55 });
    expect(resetFrequency(fm, [90, 98.6], selected)).toBe(98.55);
    expect(resetFrequency(fm, [90, 98.6], radio({ broadcastType: 'am', frequency: 700 }))).toBe(90);
    expect(resetFrequency(fm, [90, 98.6], null)).toBe(90);
    expect(resetFrequency(bandById('am'), [], selected)).toBe(520);
  });

  it.each([
    // snap to the nearest station frequency first, then step
    [90.6, 1, 90],
    [90.4, 1, 91],
    [90.5, 1, 91], // a tie snaps to the lower one
    [90.5, -1, 91], // ... and stepping back from it wraps to the highest
    [91, 1, 90], // forward from the highest wraps to the lowest
    [90, -1, 91],
    [88, -1, 91],
  ])('dial at %s stepping %s lands on %s', (dial, direction, expected) => {
    expect(stepFrequency([90, 91], dial, direction as 1 | -1)).toBe(expected);
  });

  it('does not step on a band without stations', () => {
    expect(stepFrequency([], 98, 1)).toBeNull();
  });
});

describe('formatting', () => {
  it.each([
    [1230, 'am', '1.230'],
    [1229.6, 'am', '1.230'],
    [520, 'am', '520'],
    [98.5, 'fm', '98,5'],
    [90, 'fm', '90,0'],
    [76.1, 'efm', '76,1'],
  ] as const)('frequency %s on %s is %s', (value, band, text) => {
    expect(formatFrequency(value, band)).toBe(text);
  });

  it.each([
    [0.0004, '1 m'],
    [0, '1 m'],
    [0.25, '250 m'],
    [0.9996, '1000 m'],
    [1, '1 km'],
    [1234.5, '1.235 km'],
    [12345.4, '12.345 km'],
  ])('distance %s km is %s', (km, text) => {
    expect(formatDistance(km)).toBe(text);
  });

  it('writes the listening point with four decimals', () => {
    expect(formatPoint(DEFAULT_LOCATION)).toBe('-14.2350, -51.9253');
  });
});

describe('stored band and listening point', () => {
  function storeWith(key: string, value: string) {
    const store = new MemoryStore();
    store.setItem(key, value);
    return store;
  }

  it.each([
    ['am', 'am'],
    ['efm', 'efm'],
    ['fm', 'fm'],
    ['AM', 'fm'],
    ['"am"', 'fm'],
    ['', 'fm'],
  ])('band %j opens on %s', (stored, band) => {
    expect(readDialBand(storeWith(KEYS.dialBand, stored))).toBe(band);
  });

  it('opens on FM when nothing is stored', () => {
    expect(readDialBand(new MemoryStore())).toBe('fm');
  });

  it.each([
    ['{"latitude":-23.5,"longitude":-46.6}', { latitude: -23.5, longitude: -46.6 }],
    ['{"latitude":"-23.5","longitude":-46.6}', DEFAULT_LOCATION],
    ['{"latitude":-23.5}', DEFAULT_LOCATION],
    ['{"latitude":null,"longitude":1}', DEFAULT_LOCATION],
    ['[1,2]', DEFAULT_LOCATION],
    ['null', DEFAULT_LOCATION],
    ['{latitude', DEFAULT_LOCATION],
    ['{"latitude":1e999,"longitude":1}', DEFAULT_LOCATION],
    ['{"latitude":1000,"longitude":1}', DEFAULT_LOCATION],
    ['{"latitude":-90,"longitude":1}', { latitude: -90, longitude: 1 }],
    ['{"latitude":90.5,"longitude":1}', DEFAULT_LOCATION],
    ['{"latitude":-10,"longitude":-200}', { latitude: -10, longitude: -200 }],
    ['{"latitude":-10,"longitude":1e999}', DEFAULT_LOCATION],
  ])('location %s', (stored, expected) => {
    expect(readDialLocation(storeWith(KEYS.dialLocation, stored))).toEqual(expected);
  });
});
