import { MapPin, Navigation } from '../icons';
import { IconButton } from '../components/IconButton';
import type * as Leaflet from 'leaflet';
import 'leaflet/dist/leaflet.css';
import { useEffect, useRef } from 'preact/hooks';
import { config } from '../shell/bridge';
import type { DialBand, DialStation } from './bands';
import { formatFrequency, formatPoint } from './format';
import { formatLocation } from '../stations/location';
import type { DialLocation } from './geo';

export const MAP_ZOOM = { start: 4, min: 3, max: 15, tiles: 19, centreAtLeast: 8 };
const SIZE_CHECK_MS = 80;

interface DialMapProps {
  point: DialLocation;
  band: DialBand;
  stations: readonly DialStation[];
  selectedId: string | null;
  /** changes when the theme does, so the dots take the new accent */
  themeKey: unknown;
  onPoint(p: DialLocation): void;
  onDot(station: DialStation): void;
}

function accentColour(): string {
  return getComputedStyle(document.documentElement).getPropertyValue('--accent').trim() || '#e0262f';
}

/** The dot's tooltip, built from text nodes so a station's name can never become markup. */
function tooltipFor(station: DialStation, band: DialBand): HTMLElement {
  const box = document.createElement('div');
  const name = document.createElement('strong');
  name.textContent = station.name;
  const dial = station.dialLabel !== undefined ? station.dialLabel : `${formatFrequency(station.frequency, band.id)} ${band.label}`;
  box.append(name, document.createElement('br'), `${dial} · ${formatLocation(station)}`);
  return box;
}

function toPoint(latlng: Leaflet.LatLng): DialLocation {
  const w = latlng.wrap();
  return { latitude: w.lat, longitude: w.lng };
}

interface MapParts {
  L: typeof Leaflet;
  map: Leaflet.Map;
  marker: Leaflet.Marker;
  dots: Leaflet.LayerGroup;
  renderer: Leaflet.Renderer;
}

/** The map panel: the listening point over OpenStreetMap tiles, one dot per station of the band. */
export function DialMap({ point, band, stations, selectedId, themeKey, onPoint, onDot }: DialMapProps) {
  const host = useRef<HTMLDivElement>(null);
  const parts = useRef<MapParts | null>(null);
  const latest = useRef({ point, onPoint, onDot, band, stations, selectedId });
  latest.current = { point, onPoint, onDot, band, stations, selectedId };

  const drawDots = () => {
    const p = parts.current;
    if (!p) return;
    const { L, dots, renderer } = p;
    const { stations, selectedId, band } = latest.current;
    const accent = accentColour();
    dots.clearLayers();
    for (const station of stations) {
      const selected = station.id === selectedId;
      const dot = L.circleMarker([station.latitude, station.longitude], {
        renderer,
        radius: selected ? 7 : 4,
        weight: selected ? 3 : 1,
        color: selected ? '#ffffff' : accent,
        fillColor: accent,
        fillOpacity: selected ? 1 : 0.7,
        // the dot's click moves the listening point onto the dot itself, not where the pointer was
        bubblingMouseEvents: false,
      });
      dot.bindTooltip(() => tooltipFor(station, band), { direction: 'top', offset: [0, -5] });
      dot.on('click', () => latest.current.onDot(station));
      dots.addLayer(dot);
      if (selected) dot.bringToFront();
    }
  };

  useEffect(() => {
    let disposed = false;
    let sizeTimer: ReturnType<typeof setTimeout> | undefined;
    void import('leaflet').then((module) => {
      const L = (module.default ?? module);
      if (disposed || !host.current) return;
      const start = latest.current.point;
      const map = L.map(host.current, { zoomControl: false, minZoom: MAP_ZOOM.min, maxZoom: MAP_ZOOM.max }).setView(
        [start.latitude, start.longitude],
        MAP_ZOOM.start,
      );
      L.control.zoom({ position: 'bottomright' }).addTo(map);
      map.attributionControl.setPrefix(false);
      L.tileLayer(config.tiles, { maxZoom: MAP_ZOOM.tiles, attribution: '&copy; OpenStreetMap' }).addTo(map);
      const renderer = L.canvas({ padding: 0.5 });
      const dots = L.layerGroup().addTo(map);
      const marker = L.marker([start.latitude, start.longitude], {
        draggable: true,
        keyboard: false,
        zIndexOffset: 1000,
        icon: L.divIcon({ className: 'listener-marker', html: '<span></span>', iconSize: [30, 30], iconAnchor: [15, 15] }),
      }).addTo(map);
      marker.on('dragend', () => latest.current.onPoint(toPoint(marker.getLatLng())));
      map.on('click', (e: Leaflet.LeafletMouseEvent) => latest.current.onPoint(toPoint(e.latlng)));
      parts.current = { L, map, marker, dots, renderer };
      drawDots();
      sizeTimer = setTimeout(() => map.invalidateSize(), SIZE_CHECK_MS);
    });
    return () => {
      disposed = true;
      clearTimeout(sizeTimer);
      parts.current?.map.remove();
      parts.current = null;
    };
  }, []);

  useEffect(() => {
    const marker = parts.current?.marker;
    if (!marker) return;
    const at = marker.getLatLng();
    if (at.lat !== point.latitude || at.lng !== point.longitude) marker.setLatLng([point.latitude, point.longitude]);
  }, [point]);

  useEffect(drawDots, [band, stations, selectedId, themeKey]);

  const centre = () => {
    const map = parts.current?.map;
    if (!map) return;
    map.flyTo([point.latitude, point.longitude], Math.max(map.getZoom(), MAP_ZOOM.centreAtLeast));
  };

  return (
    <section class="dial-map-panel">
      <header class="dial-map-header">
        <MapPin size={18} aria-hidden="true" />
        <div class="dial-map-point">
          <span>PONTO DE ESCUTA</span>
          <strong data-testid="listening-point">{formatPoint(point)}</strong>
        </div>
        <IconButton label="Centralizar ponto" onClick={centre}>
          <Navigation size={17} aria-hidden="true" />
        </IconButton>
      </header>
      <div class="dial-map" ref={host} />
      <footer class="dial-map-legend">
        <span><i class="legend-listener" />Local escolhido</span>
        <span><i class="legend-station" />Cidades com rádio {band.label}</span>
      </footer>
    </section>
  );
}
