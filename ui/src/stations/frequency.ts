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
const WORD_CHAR = String.raw`[a-z\u00c0-\u024f0-9]`;
// A band word next to a number, either order, neither glued to other letters or digits, nor the
// number cut out of a longer one; one pass over the text, leftmost first.
const DIAL = new RegExp(
  String.raw`(?<!${WORD_CHAR}|\d[.,])(?:(fm|am)\s?(${NUMBER})(?!${WORD_CHAR}|[.,]\d)|(${NUMBER})\s?(fm|am)(?!${WORD_CHAR}))`,
  'gi',
);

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
  if (!/[fa]m/i.test(text)) return undefined;
  for (const m of text.matchAll(DIAL)) {
    const band = (m[1] ?? m[4]).toLowerCase() as 'fm' | 'am';
    const dial = inBand(readNumber(m[2] ?? m[3], band), band);
    if (dial) return dial;
  }
  return undefined;
}

/** The first in-band frequency of the texts, looked for in their order. */
export function dialFrequency(texts: readonly string[]): DialFrequency | undefined {
  for (const text of texts) {
    const dial = firstIn(text);
    if (dial) return dial;
  }
  return undefined;
}
