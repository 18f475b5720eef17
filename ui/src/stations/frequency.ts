// The dial frequency a station writes in its name or tags ("FM 98.3", "98,3 FM", "AM 1100",
// "1.100 AM"), kept only inside the broadcast bands, so the Roziva Vivo never shows a number that
// was a year, a street number or a slogan.

export interface DialFrequency {
  broadcastType: 'FM' | 'AM';
  frequency: number;
  frequencyUnit: 'MHz' | 'kHz';
  dialLabel: string;
}

const FM_MIN = 87.5;
const FM_MAX = 108;
const AM_MIN = 530;
const AM_MAX = 1710;

const NUMBER = String.raw`\d{1,4}(?:[.,]\d{1,3})?`;
// A band word next to a number, either order, neither glued to other letters or digits.
const BEFORE = new RegExp(String.raw`(?<![\p{L}\p{N}])(fm|am)\s?(${NUMBER})(?![\p{L}\p{N}]|[.,]\d)`, 'giu');
const AFTER = new RegExp(String.raw`(?<![\p{L}\p{N}]|\d[.,])(${NUMBER})\s?(fm|am)(?![\p{L}\p{N}])`, 'giu');

function readNumber(text: string, band: 'fm' | 'am'): number {
  // "1.100" and "1,100" on AM are the Brazilian way of writing 1100 kHz.
  if (band === 'am' && /^\d[.,]\d{3}$/.test(text)) return Number(text.replace(/[.,]/, ''));
  return Number(text.replace(',', '.'));
}

/** 98 → "98.0", 98.3 → "98.3", 98.35 stays "98.35". */
function fmText(value: number): string {
  const one = value.toFixed(1);
  return Number(one) === value ? one : String(value);
}

function inBand(value: number, band: 'fm' | 'am'): DialFrequency | undefined {
  if (band === 'fm') {
    if (!(value >= FM_MIN && value <= FM_MAX)) return undefined;
    return { broadcastType: 'FM', frequency: value, frequencyUnit: 'MHz', dialLabel: `${fmText(value)} FM` };
  }
  if (!(value >= AM_MIN && value <= AM_MAX) || !Number.isInteger(value)) return undefined;
  return { broadcastType: 'AM', frequency: value, frequencyUnit: 'kHz', dialLabel: `${value} AM` };
}

function firstIn(text: string): DialFrequency | undefined {
  const found: { at: number; dial: DialFrequency }[] = [];
  for (const [pattern, bandAt, numberAt] of [[BEFORE, 1, 2], [AFTER, 2, 1]] as const) {
    for (const m of text.matchAll(pattern)) {
      const band = m[bandAt].toLowerCase() as 'fm' | 'am';
      const dial = inBand(readNumber(m[numberAt], band), band);
      if (dial) {
        found.push({ at: m.index ?? 0, dial });
        break;
      }
    }
  }
  found.sort((a, b) => a.at - b.at);
  return found[0]?.dial;
}

/** The first in-band frequency of the texts, looked for in their order. */
export function dialFrequency(texts: readonly string[]): DialFrequency | undefined {
  for (const text of texts) {
    const dial = firstIn(text);
    if (dial) return dial;
  }
  return undefined;
}
