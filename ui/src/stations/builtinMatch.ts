import { fold } from './brazil';
import { BUILTIN_IDS, BUILTIN_WORDS } from './builtin';
import type { OpenDirectoryItem } from './openDirectory';
import type { RadioEntry } from './types';

// Which open-directory station each built-in station is. The directory has no ids of ours and
// its names are typed by volunteers ("Rádio Atlântida 94.3 FM Porto Alegre"), so a station
// matches on words of its name and on its state; among several, the one whose name also holds
// the built-in's city wins, then the one the directory's listeners voted for most.

/** Folded words of a name, digits set apart from letters ("98FM" gives "98" and "fm"). */
function words(name: string): string[] {
  return fold(name)
    .replace(/(\d)([a-z])/g, '$1 $2')
    .replace(/([a-z])(\d)/g, '$1 $2')
    .split(' ')
    .filter((w) => w !== '');
}

/** A word of the name, or two or three neighbours written together, equals the wanted word. */
function holds(nameWords: readonly string[], wanted: string): boolean {
  for (let i = 0; i < nameWords.length; i++) {
    let joined = '';
    for (let j = i; j < Math.min(i + 3, nameWords.length); j++) {
      joined += nameWords[j];
      if (joined === wanted) return true;
      if (joined.length >= wanted.length) break;
    }
  }
  return false;
}

function holdsPhrase(nameWords: readonly string[], phrase: readonly string[]): boolean {
  if (phrase.length === 0) return false;
  return nameWords.some((_, i) => phrase.every((w, k) => nameWords[i + k] === w));
}

/**
 * A directory station as the matching sees it. Its folded name without blanks is a quick test
 * that most stations fail; the words are split only for the few that pass. Both are made on
 * first use: a station of a state no built-in station is in never needs them.
 */
class Candidate {
  private split: string[] | undefined;
  private folded: string | undefined;
  constructor(readonly item: OpenDirectoryItem) {}
  get compact(): string {
    return (this.folded ??= fold(this.item.name).replaceAll(' ', ''));
  }
  get nameWords(): string[] {
    return (this.split ??= words(this.item.name));
  }
}

function score(builtin: RadioEntry, groups: string[][], city: string[], c: Candidate): number | undefined {
  // "BR" is a national station: any state. Otherwise the state must agree, and a station of
  // unknown state must at least name the city. The state, a plain comparison, goes first.
  const anyState = builtin.state === 'BR';
  const stateKnown = c.item.state !== '';
  if (!anyState && stateKnown && c.item.state !== builtin.state) return undefined;
  if (!groups.every((group) => group.some((w) => c.compact.includes(w)))) return undefined;
  if (!groups.every((group) => group.some((w) => holds(c.nameWords, w)))) return undefined;
  const inCity = holdsPhrase(c.nameWords, city);
  if (!anyState && !stateKnown && !inCity) return undefined;
  return inCity ? 1 : 0;
}

/**
 * For each built-in station still in the catalogue, its directory item, keyed by the item's id.
 * No item is given to two built-in stations.
 */
export function matchBuiltins(current: readonly RadioEntry[], items: readonly OpenDirectoryItem[]): Map<string, RadioEntry> {
  const adopted = new Map<string, RadioEntry>();
  const builtins = current.filter((e) => e.source === 'site' && BUILTIN_IDS.has(e.id));
  if (builtins.length === 0) return adopted;
  const candidates = items.map((item) => new Candidate(item));
  for (const builtin of builtins) {
    const groups = BUILTIN_WORDS.get(builtin.id) ?? [];
    const city = words(builtin.city);
    let best: { c: Candidate; score: number } | undefined;
    for (const c of candidates) {
      if (adopted.has(c.item.id)) continue;
      const s = score(builtin, groups, city, c);
      if (s === undefined) continue;
      if (!best || s > best.score || (s === best.score && c.item.votes > best.c.item.votes)) best = { c, score: s };
    }
    if (best) adopted.set(best.c.item.id, builtin);
  }
  return adopted;
}
