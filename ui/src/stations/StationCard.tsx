import { CircleAlert, Heart, MapPin, Signal as SignalIcon } from '../icons';
import { IconButton } from '../components/IconButton';
import { memo } from 'preact/compat';
import type { ReadonlySignal } from '@preact/signals';
import { isNewStation } from './directory';
import { AWAITING_ADDRESS, formatLocation, hasStreamAddress } from './location';
import type { RadioEntry } from './types';
import { StationLogo } from './StationLogo';
import './StationCard.css';

export interface StationCardProps {
  radio: RadioEntry;
  current: boolean;
  /** the one-second clock; only the badge reads it, so a tick never re-renders the card */
  clock: ReadonlySignal<number>;
  /** position in the whole list (from 1) and its length, told to screen readers */
  position: number;
  setSize: number;
  /** the grid's one tab stop: only this card's controls are in the Tab order */
  tabStop: boolean;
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

// The card is a list item holding three buttons side by side (select, favourite, report): a
// button inside a button is announced as one and cannot be reached on its own.
function StationCardView({ radio, current, clock, position, setSize, tabStop, onSelect, onToggleFavorite, onReport }: StationCardProps) {
  const location = formatLocation(radio);
  const favorite = radio.favorite === true;
  const tabIndex = tabStop ? 0 : -1;
  return (
    <div
      class={current ? 'station-card current' : 'station-card'}
      role="listitem"
      aria-posinset={position}
      aria-setsize={setSize}
      data-station-id={radio.id}
      data-position={position}
    >
      <button type="button" class="card-select" tabIndex={tabIndex} aria-pressed={current} onClick={() => onSelect(radio)}>
        <StationLogo radio={radio} size={54} />
        <span class="card-body">
          <strong class="card-name ellipsis">{radio.name}</strong>
          <span class="card-details ellipsis">{details(radio)}</span>
          <span class="card-location ellipsis" title={location}>
            <MapPin size={13} aria-hidden="true" />
            <span class="ellipsis">{location}</span>
          </span>
          <span class="card-status">
            {hasStreamAddress(radio) ? (
              <span class="live-label">
                <SignalIcon size={13} aria-hidden="true" />
                AO VIVO
              </span>
            ) : (
              <span class="awaiting-label">{AWAITING_ADDRESS}</span>
            )}
            {typeof radio.createdAt === 'string' && <NewBadge createdAt={radio.createdAt} clock={clock} />}
          </span>
        </span>
      </button>
      <div class="card-actions">
        <IconButton
          class={favorite ? 'icon-btn fav on' : 'icon-btn fav'}
          label={favorite ? 'Remover dos favoritos' : 'Adicionar aos favoritos'}
          aria-pressed={favorite}
          tabIndex={tabIndex}
          onClick={() => onToggleFavorite(radio.id)}
        >
          <Heart size={17} fill={favorite ? 'currentColor' : 'none'} aria-hidden="true" />
        </IconButton>
        <IconButton class="icon-btn report" label="Informar rádio fora do ar" tabIndex={tabIndex} onClick={() => onReport(radio)}>
          <CircleAlert size={17} aria-hidden="true" />
        </IconButton>
      </div>
    </div>
  );
}

export const StationCard = memo(StationCardView);
