/** One station of the catalogue. Fields without a value are left out, never null. */
export interface RadioEntry {
  id: string;
  name: string;
  city: string;
  state: string;
  country?: string;
  category: string;
  region?: string;
  genres?: string[];
  broadcastType?: string;
  frequency?: number;
  frequencyUnit?: string;
  dialLabel?: string;
  latitude?: number;
  longitude?: number;
  websiteUrl?: string;
  createdAt?: string;
  updatedAt?: string;
  logo: string;
  streamUrl: string;
  notes: string;
  favorite: boolean;
  source: 'site' | 'local';
}

export type SortOrder = 'name' | 'newest' | 'frequency';
