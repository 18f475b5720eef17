/** "City, ST", or whichever of the two is present, or "Online". */
export function formatLocation(entry: { city?: unknown; state?: unknown }): string {
  const city = typeof entry.city === 'string' ? entry.city.trim() : '';
  const state = typeof entry.state === 'string' ? entry.state.trim() : '';
  if (city && state) return `${city}, ${state}`;
  return city || state || 'Online';
}

/** What a station shows while no directory has given it a stream address yet (a built-in one). */
export const AWAITING_ADDRESS = 'Endereço na próxima sincronização';
export const AWAITING_ADDRESS_LINE = 'O endereço desta rádio chega com a próxima sincronização da lista.';

/** Whether the station can be played at all: it has a stream address. */
export function hasStreamAddress(entry: { streamUrl?: unknown }): boolean {
  return typeof entry.streamUrl === 'string' && entry.streamUrl.trim() !== '';
}
