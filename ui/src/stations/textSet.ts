// A set of texts allocated once at its final size. A JavaScript Set grows by rehashing as it
// fills: for the ten thousand ids of a directory answer that cost more than building all of
// its entries. This one probes linearly in a table at most half full.

/** FNV-1a over every character: no shape of id (all ending alike, say) piles into one slot. */
function hashOf(text: string): number {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 0x01000193);
  return h >>> 0;
}

const FREE = ''; // the empty text marks a free slot, so it is never a member

export class TextSet {
  private readonly slots: string[];
  private readonly mask: number;
  private size = 0;

  /** A set for at most `most` texts. */
  constructor(private readonly most: number) {
    const length = 2 ** Math.ceil(Math.log2(2 * most + 2));
    this.slots = new Array<string>(length).fill(FREE);
    this.mask = length - 1;
  }

  private slotOf(text: string): number {
    let at = hashOf(text) & this.mask;
    while (this.slots[at] !== FREE && this.slots[at] !== text) at = (at + 1) & this.mask;
    return at;
  }

  /** Adds a non-empty text: whether it was not there yet. */
  add(text: string): boolean {
    const at = this.slotOf(text);
    if (this.slots[at] !== FREE) return false;
    if (this.size === this.most) throw new RangeError('text set full');
    this.slots[at] = text;
    this.size++;
    return true;
  }

  has(text: string): boolean {
    return text !== FREE && this.slots[this.slotOf(text)] === text;
  }
}
