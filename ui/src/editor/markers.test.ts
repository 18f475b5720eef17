import { describe, expect, it } from 'vitest';
import { clampEnd, clampStart, fieldSeconds, isValidSelection, markerKeyTarget, zoomFactor } from './markers';

const sel = { start: 10, end: 40, duration: 60 };

describe('clampStart', () => {
  it.each([
    ['inside the selection', 12.3, 12.3],
    ['beyond the end marker', 50, 39.9],
    ['negative', -3, 0],
    ['an emptied field', fieldSeconds({ value: '' }), 0],
  ])('%s', (_label, v, expected) => {
    expect(clampStart(v, sel)).toBeCloseTo(expected, 9);
  });

  it('stays at 0 while the end marker is below the gap', () => {
    expect(clampStart(5, { start: 0, end: 0, duration: 0 })).toBe(0);
  });

  it.each([Number.NaN, fieldSeconds({ value: 'abc' }), Number.POSITIVE_INFINITY])('ignores %s', (v) => {
    expect(clampStart(v, sel)).toBeNull();
  });
});

describe('fieldSeconds', () => {
  it.each([
    ['a number', { value: '12.5' }, 12.5],
    ['an emptied field', { value: ' ', validity: { badInput: false } }, 0],
    // the browser shows "1e" but reports the value as empty
    ['text the number field cannot read', { value: '', validity: { badInput: true } }, Number.NaN],
    ['text that is not a number', { value: '1,5' }, Number.NaN],
  ])('%s', (_label, field, expected) => {
    expect(fieldSeconds(field)).toBe(expected);
  });
});

describe('clampEnd', () => {
  it.each([
    ['inside the recording', 30, 30],
    ['before the start marker', 5, 10.1],
    ['an emptied field', fieldSeconds({ value: '' }), 10.1],
    ['past the duration', 75, 60],
  ])('%s', (_label, v, expected) => {
    expect(clampEnd(v, sel)).toBeCloseTo(expected, 9);
  });

  it('never passes the duration, even to keep the gap', () => {
    expect(clampEnd(0, { start: 59.95, end: 60, duration: 60 })).toBe(60);
  });

  it('ignores text that is not a number', () => {
    expect(clampEnd(fieldSeconds({ value: '1,5' }), sel)).toBeNull();
  });
});

describe('markerKeyTarget', () => {
  it.each([
    ['ArrowRight', false, 12.5],
    ['ArrowUp', false, 12.5],
    ['ArrowLeft', false, 12.3],
    ['ArrowRight', true, 17.4],
    ['ArrowDown', true, 7.4],
    ['Home', false, 0],
    ['End', true, 60],
  ])('%s (Shift %s) from 12.4 asks for %s', (key, shift, expected) => {
    expect(markerKeyTarget(key, shift, 12.4, 60)).toBeCloseTo(expected, 9);
  });

  it('leaves other keys to the page', () => {
    expect(markerKeyTarget('Enter', false, 12.4, 60)).toBeNull();
  });

  it('makes a whole second of ten small steps', () => {
    let v = 0;
    for (let i = 0; i < 10; i++) v = markerKeyTarget('ArrowRight', false, v, 60) ?? v;
    expect(v).toBe(1);
  });
});

describe('isValidSelection', () => {
  it.each([
    [10, 10.4, false],
    [10, 10.5, true],
    [0, 0, false],
    [0, 0.5, true],
    [0.1, 0.6, true],
    [0.1, 0.59, false],
  ])('%s to %s: %s', (start, end, valid) => {
    expect(isValidSelection({ start, end })).toBe(valid);
  });
});

describe('zoomFactor', () => {
  it.each([
    [36, '2x'],
    [10, '1x'],
    [90, '5x'],
    [180, '10x'],
  ])('%s px/s shows %s', (zoom, text) => {
    expect(zoomFactor(zoom)).toBe(text);
  });
});
