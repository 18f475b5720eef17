import { isHttpUrl, normalizeWebsiteUrl } from './directory';
import type { RadioEntry } from './types';

export interface AddStationFields {
  name: string;
  streamUrl: string;
  logo: string;
  city: string;
  state: string;
  category: string;
  dialLabel: string;
  websiteUrl: string;
  notes: string;
}

export const EMPTY_FIELDS: AddStationFields = {
  name: '',
  streamUrl: '',
  logo: '',
  city: '',
  state: '',
  category: '',
  dialLabel: '',
  websiteUrl: '',
  notes: '',
};

/** "Adicionar" is enabled only for a non-blank name and an http(s) stream address. */
export function canAddStation(f: Pick<AddStationFields, 'name' | 'streamUrl'>): boolean {
  return f.name.trim() !== '' && isHttpUrl(f.streamUrl.trim());
}

export function localStation(f: AddStationFields, now: number): RadioEntry {
  const entry: RadioEntry = {
    id: `local-${now}`,
    name: f.name.trim(),
    city: f.city,
    state: f.state,
    category: f.category,
    dialLabel: f.dialLabel.trim(),
    websiteUrl: normalizeWebsiteUrl(f.websiteUrl),
    logo: f.logo,
    streamUrl: f.streamUrl.trim(),
    notes: f.notes,
    favorite: false,
    source: 'local',
  };
  if (entry.websiteUrl === undefined) delete entry.websiteUrl;
  return entry;
}
