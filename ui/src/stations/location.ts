/** "City, ST", or whichever of the two is present, or "Online". */
export function formatLocation(entry: { city?: unknown; state?: unknown }): string {
  const city = typeof entry.city === 'string' ? entry.city.trim() : '';
  const state = typeof entry.state === 'string' ? entry.state.trim() : '';
  if (city && state) return `${city}, ${state}`;
  return city || state || 'Online';
}
