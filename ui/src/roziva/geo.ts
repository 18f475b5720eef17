export interface DialLocation {
  latitude: number;
  longitude: number;
}

/** Central Brazil: where the listening point stands until the user moves it. */
export const DEFAULT_LOCATION: DialLocation = { latitude: -14.235, longitude: -51.9253 };

const EARTH_RADIUS_KM = 6371;

function radians(deg: number): number {
  return (deg * Math.PI) / 180;
}

/** Great-circle distance in kilometres (haversine on a sphere). */
export function distanceKm(a: DialLocation, b: DialLocation): number {
  const dLat = radians(b.latitude - a.latitude);
  const dLon = radians(b.longitude - a.longitude);
  const h = Math.sin(dLat / 2) ** 2 + Math.cos(radians(a.latitude)) * Math.cos(radians(b.latitude)) * Math.sin(dLon / 2) ** 2;
  return EARTH_RADIUS_KM * 2 * Math.atan2(Math.sqrt(h), Math.sqrt(1 - h));
}
