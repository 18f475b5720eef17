import { CircleAlert, Heart, MapPin, Signal as SignalIcon } from '../icons';
import { IconButton } from './IconButton';
import { memo } from 'preact/compat';
import type { ReadonlySignal } from '@preact/signals';
import { isNewStation } from '../stations/directory';
import { formatLocation } from '../stations/location';
import type { RadioEntry } from '../stations/types';
import { StationLogo } from './StationLogo';
import './StationCard.css';

export interface StationCardProps {
  radio: RadioEntry;
  current: boolean;
  /** the one-second clock; only the badge reads it, so a tick never re-renders the card */
  clock: ReadonlySignal<number>;
  onSelect(radio: RadioEntry): void;
  onToggleFavorite(id: string): void;
  onReport(radio: RadioEntry): void;
}

function NewBadge({ createdAt, clock }: { createdAt: string; clock: ReadonlySignal<number> }) {
  if (!isNewStation({ createdAt }, clock.value)) return null;
  return (
    <span class="new-badge" title="Adicionada ao Ondalume nos últimos 7 dias">
      NOVA
    </span>
  );
}

function details(radio: RadioEntry): string {
  return [radio.dialLabel, radio.category].filter((t): t is string => typeof t === 'string' && t !== '').join(' · ');
}

function StationCardView({ radio, current, clock, onSelect, onToggleFavorite, onReport }: StationCardProps) {
  const location = formatLocation(radio);
  const favorite = radio.favorite === true;
  const stop = (e: Event) => e.stopPropagation();
  return (
    <div
      class={current ? 'station-card current' : 'station-card'}
      role="button"
      tabIndex={0}
      aria-pressed={current}
      data-station-id={radio.id}
      onClick={() => onSelect(radio)}
      onKeyDown={(e) => {
        if (e.target !== e.currentTarget) return;
        if (e.key === 'Enter' || e.key === ' ') {
          e.preventDefault();
          onSelect(radio);
        }
      }}
    >
      <StationLogo radio={radio} size={54} />
      <div class="card-body">
        <strong class="card-name ellipsis">{radio.name}</strong>
        <span class="card-details ellipsis">{details(radio)}</span>
        <span class="card-location ellipsis" title={location}>
          <MapPin size={13} aria-hidden="true" />
          <span class="ellipsis">{location}</span>
        </span>
        <span class="card-status">
          <span class="live-label">
            <SignalIcon size={13} aria-hidden="true" />
            AO VIVO
          </span>
          {typeof radio.createdAt === 'string' && <NewBadge createdAt={radio.createdAt} clock={clock} />}
        </span>
      </div>
      <div class="card-actions">
        <IconButton
          class={favorite ? 'icon-btn fav on' : 'icon-btn fav'}
          label={favorite ? 'Remover dos favoritos' : 'Adicionar aos favoritos'}
          aria-pressed={favorite}
          onClick={(e) => {
            stop(e);
            onToggleFavorite(radio.id);
          }}
          onKeyDown={stop}
        >
          <Heart size={17} fill={favorite ? 'currentColor' : 'none'} aria-hidden="true" />
        </IconButton>
        <IconButton
          class="icon-btn report"
          label="Informar rádio fora do ar"
          onClick={(e) => {
            stop(e);
            onReport(radio);
          }}
          onKeyDown={stop}
        >
          <CircleAlert size={17} aria-hidden="true" />
        </IconButton>
      </div>
    </div>
  );
}

export const StationCard = memo(StationCardView);
