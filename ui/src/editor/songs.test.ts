import { describe, expect, it } from 'vitest';
import { songCountText, songLabel, songMarkers, songNamePart, songSection } from './songs';

describe('song markers from the backend', () => {
  it('keeps entries with a usable start, in time order, with texts defaulting to empty', () => {
    const read = songMarkers([
      { startSeconds: 30, artist: 'B', title: 'Dois', raw: 'B - Dois' },
      { startSeconds: 0, title: 'Um', raw: 'Um' },
      { startSeconds: -1, raw: 'antes do início' },
      { startSeconds: 'x', raw: 'sem número' },
      { startSeconds: Number.NaN },
      null,
      'texto',
    ]);
    expect(read).toEqual([
      { startSeconds: 0, artist: '', title: 'Um', raw: 'Um' },
      { startSeconds: 30, artist: 'B', title: 'Dois', raw: 'B - Dois' },
    ]);
    expect(songMarkers({ not: 'a list' })).toEqual([]);
  });

  it('labels, names and counts songs', () => {
    const full = { startSeconds: 0, artist: 'Zé', title: 'Canção', raw: 'Zé - Canção' };
    const untitled = { startSeconds: 5, artist: 'Zé', title: '', raw: '' };
    expect([songLabel(full), songNamePart(full)]).toEqual(['Zé - Canção', 'Canção']);
    expect([songLabel(untitled), songNamePart(untitled)]).toEqual(['Zé', '']);
    expect([songCountText(1), songCountText(12)]).toEqual(['1 música', '12 músicas']);
  });

  it('gives a song its section up to the next marker, never past the recording', () => {
    const songs = songMarkers([{ startSeconds: 0 }, { startSeconds: 50 }, { startSeconds: 120 }]);
    expect(songSection(songs, 0, 100)).toEqual({ start: 0, end: 50 });
    expect(songSection(songs, 1, 100)).toEqual({ start: 50, end: 100 });
    expect(songSection(songs, 2, 200)).toEqual({ start: 120, end: 200 });
  });
});
