import { ChevronLeft, ChevronRight, Gauge, Play, RadioTower, Signal } from '../icons';
import { IconButton } from '../components/IconButton';
import { useEffect, useLayoutEffect, useMemo, useState } from 'preact/hooks';
import { useApp } from '../core/context';
import { PageHeader } from '../components/PageHeader';
import { StationLogo } from '../stations/StationLogo';
import { BANDS, bandById, bandStations, type BandId, type DialBand, type DialStation } from './bands';
import { DialMap } from './DialMap';
import { dialFrequencies, knobDegrees, matchesAt, needlePercent, resetFrequency, scaleMarks, stepFrequency, type FrequencyMatch } from './dial';
import { formatDistance, formatFrequency, stationCount } from './format';
import { formatLocation } from '../stations/location';
import type { DialLocation } from './geo';
import { readDialBand, readDialLocation, writeDialBand, writeDialLocation } from './storage';
import './roziva.css';

/** Keys that, released on the dial, tune what it shows; other slider keys only move it. */
const COMMIT_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'Enter']);
const LIST_SIZE = 6;
/** fine tick marks of the tuner window */
const TICKS = 41;

function Logo({ radio, size }: { radio: DialStation; size: number }) {
  return radio.logo ? <StationLogo radio={radio} size={size} /> : <span class="dial-logo-fallback" style={{ width: `${size}px`, height: `${size}px` }}><RadioTower size={Math.round(size * 0.5)} aria-hidden="true" /></span>;
}

function TunedPanel({ band, match, onAir, onPlay }: { band: DialBand; match: FrequencyMatch | undefined; onAir: boolean; onPlay(): void }) {
  if (!match) {
    return (
      <div class="tuned-panel empty">
        <Gauge size={26} aria-hidden="true" />
        <div>
          <span class="tuned-caption">FREQUÊNCIA LIVRE</span>
          <strong>Nenhuma rádio cadastrada</strong>
          <span class="tuned-place">Ajuste o dial para outra frequência.</span>
        </div>
      </div>
    );
  }
  const { radio, distance } = match;
  return (
    <div class="tuned-panel" data-band={band.id}>
      <Logo radio={radio} size={46} />
      <div class="tuned-text">
        <span class="tuned-caption">{onAir ? 'NO AR AGORA' : 'ESTAÇÃO MAIS PRÓXIMA'}</span>
        <strong class="ellipsis">{radio.name}</strong>
        <span class="tuned-place ellipsis">
          {formatLocation(radio)} · {formatDistance(distance)}
        </span>
      </div>
      <IconButton class="round-btn play" label="Ouvir esta rádio" onClick={onPlay}>
        <Play size={18} aria-hidden="true" />
      </IconButton>
    </div>
  );
}

export function RozivaView() {
  const app = useApp();
  const s = app.state;
  const [band, setBand] = useState<BandId>(() => readDialBand(app.store));
  const [point, setPoint] = useState<DialLocation>(() => readDialLocation(app.store));
  const [frequency, setFrequency] = useState(87.5);

  // written at once on opening too, so a first visit stores the defaults
  useEffect(() => writeDialBand(band, app.store), [band]);
  useEffect(() => writeDialLocation(point, app.store), [point]);

  const info = bandById(band);
  const catalogue = s.catalogue.value;
  const selectedId = s.selectedId.value;
  const selected = s.currentStation.value;
  const stations = useMemo(() => bandStations(catalogue, band), [catalogue, band]);
  const frequencies = useMemo(() => dialFrequencies(stations, band), [stations, band]);
  const matches = useMemo(() => matchesAt(stations, info, frequency, point), [stations, info, frequency, point]);
  const marks = useMemo(() => scaleMarks(info), [info]);

  useLayoutEffect(() => {
    setFrequency(resetFrequency(info, frequencies, selected));
  }, [band, catalogue, selectedId]);

  const tune = (radio: DialStation) => app.player.tuneStation(radio);
  const commit = (f: number) => {
    setFrequency(f);
    const heard = matchesAt(stations, info, f, point);
    if (heard.length > 0) tune(heard[0].radio);
  };
  const step = (direction: 1 | -1) => {
    const target = stepFrequency(frequencies, frequency, direction);
    if (target !== null) commit(target);
  };
  const onDot = (radio: DialStation) => {
    setFrequency(radio.frequency);
    setPoint({ latitude: radio.latitude, longitude: radio.longitude });
    tune(radio);
  };

  const tuned = matches[0];
  const onAir = !!tuned && s.live.playing.value && selected?.id === tuned.radio.id;
  const needle = needlePercent(info, frequency);
  const lampText = tuned ? (band === 'am' ? 'SINTONIZADA' : 'STEREO') : 'SEM SINAL';

  return (
    <div class="roziva">
      <PageHeader eyebrow="SINTONIA POR LOCALIZAÇÃO" title="Roziva Vivo" subtitle="AM e FM pela internet, organizadas como um rádio de verdade.">
        <span class="dial-badge">
          <Signal size={16} aria-hidden="true" />
          <span>
            <strong>{stations.length}</strong> {stations.length === 1 ? 'estação' : 'estações'} em {info.label}
          </span>
        </span>
      </PageHeader>

      <div class="roziva-top">
        <section class="receiver" aria-label={`Sintonizador ${info.label}`}>
          <div class="receiver-brand">
            <span class="receiver-name">
              <RadioTower size={17} aria-hidden="true" /> ONDALUME
            </span>
            <div class="band-switch" role="group" aria-label="Faixa do rádio">
              {BANDS.map((b) => (
                <button key={b.id} type="button" class={b.id === band ? 'active' : undefined} aria-pressed={b.id === band} onClick={() => setBand(b.id)}>
                  {b.label}
                </button>
              ))}
            </div>
            <span class="receiver-model">ROZIVA VIVO · {info.receiverLabel}</span>
          </div>

          <div class="receiver-display">
            <span class="signal-bars" aria-hidden="true">
              <i /><i /><i /><i />
            </span>
            <div class="display-frequency">
              <span>FREQUÊNCIA</span>
              <strong data-testid="dial-frequency">
                {formatFrequency(frequency, band)} <small>{info.unit}</small>
              </strong>
            </div>
            <span class={`stereo-lamp${tuned ? ' lit' : ''}`}>{lampText}</span>
          </div>

          <div class="tuner-window">
            <div class="scale-numbers" aria-hidden="true">
              {marks.map((m) => (
                <span key={m.value} class={`mark ${m.align}`} style={{ left: `${m.percent}%` }}>
                  {formatFrequency(m.value, band)}
                </span>
              ))}
            </div>
            <div class="scale-ticks" aria-hidden="true">
              {Array.from({ length: TICKS }, (_, i) => (
                <i key={i} class={i % 5 === 0 ? 'major' : undefined} style={{ left: `${(i / (TICKS - 1)) * 100}%` }} />
              ))}
              <span class="scale-band">{info.label}</span>
            </div>
            <span class="needle" style={{ left: `${needle}%` }} aria-hidden="true" />
            <input
              class="dial-slider"
              type="range"
              min={info.minimum}
              max={info.maximum}
              step={info.step}
              value={frequency}
              aria-label={`Frequência ${info.label}`}
              onInput={(e) => setFrequency(Number(e.currentTarget.value))}
              onPointerUp={(e) => commit(Number(e.currentTarget.value))}
              onKeyUp={(e) => {
                if (COMMIT_KEYS.has(e.key)) commit(Number(e.currentTarget.value));
              }}
            />
          </div>

          <div class="receiver-controls">
            <IconButton class="round-btn" label="Estação anterior" onClick={() => step(-1)}>
              <ChevronLeft size={20} aria-hidden="true" />
            </IconButton>
            <button type="button" class="tuning-knob" title="Sintonia: próxima estação" aria-label="Sintonia: próxima estação" onClick={() => step(1)}>
              <span class="knob-face" style={{ transform: `rotate(${knobDegrees(info, frequency)}deg)` }}>
                <i class="knob-pointer" />
              </span>
              <span class="knob-label">SINTONIA</span>
            </button>
            <IconButton class="round-btn" label="Próxima estação" onClick={() => step(1)}>
              <ChevronRight size={20} aria-hidden="true" />
            </IconButton>
            <TunedPanel band={info} match={tuned} onAir={onAir} onPlay={() => tuned && tune(tuned.radio)} />
          </div>
        </section>

        <DialMap point={point} band={info} stations={stations} selectedId={selected?.id ?? null} themeKey={s.theme.value} onPoint={setPoint} onDot={onDot} />
      </div>

      <section class="same-frequency">
        <header class="same-frequency-header">
          <div>
            <span class="eyebrow">MESMA FREQUÊNCIA</span>
            <h2>
              {formatFrequency(frequency, band)} {info.label} perto do ponto escolhido
            </h2>
          </div>
          <span class="same-frequency-count">{stationCount(matches.length)}</span>
        </header>
        {matches.length > 0 ? (
          <div class="match-list">
            {matches.slice(0, LIST_SIZE).map((m, i) => (
              <button key={m.radio.id} type="button" class={`match${m.radio.id === selected?.id ? ' selected' : ''}`} onClick={() => tune(m.radio)}>
                <span class="match-position">{String(i + 1).padStart(2, '0')}</span>
                <Logo radio={m.radio} size={40} />
                <span class="match-text">
                  <strong class="ellipsis">{m.radio.name}</strong>
                  <span class="ellipsis">
                    {formatLocation(m.radio)}
                  </span>
                </span>
                <span class="match-distance">{formatDistance(m.distance)}</span>
                <Play size={16} aria-hidden="true" />
              </button>
            ))}
          </div>
        ) : (
          <div class="match-empty">
            <Gauge size={24} aria-hidden="true" />
            <strong>Sem estação nesta frequência</strong>
            <span>Use as setas para avançar até a próxima rádio cadastrada.</span>
          </div>
        )}
      </section>
    </div>
  );
}

