import { Heart, Plus, RefreshCw, Search } from '../icons';
import { useCallback } from 'preact/hooks';
import { useApp } from '../core/context';
import { EmptyState } from '../components/EmptyState';
import { PageHeader } from '../components/PageHeader';
import { countLabel } from './search';
import { StationGrid, StationPlaceholders } from './StationGrid';
import type { RadioEntry, SortOrder } from './types';
import './StationsPage.css';

/** The "radios" and "favorites" views: one page, a different filter and wording. */
export function StationsPage() {
  const app = useApp();
  const s = app.state;
  const favorites = s.view.value === 'favorites';
  const visible = s.visible.value;
  const current = s.currentStation.value;

  const onSelect = useCallback((radio: RadioEntry) => app.player.selectStation(radio), [app]);
  const onReport = useCallback(
    (radio: RadioEntry) => {
      s.contactSeed.value = { kind: 'offline', radioId: radio.id };
      app.navigate('contact');
    },
    [app],
  );

  return (
    <div class="stations-page">
      <PageHeader eyebrow={favorites ? 'SUA SELEÇÃO' : 'ESTAÇÕES'} title={favorites ? 'Rádios favoritas' : 'Rádios ao vivo'}>
        <button type="button" class="btn" disabled={s.syncing.value} onClick={() => void app.syncDirectory(false)}>
          <RefreshCw size={16} class={s.syncing.value ? 'spin' : undefined} aria-hidden="true" />
          Sincronizar
        </button>
        <button type="button" class="btn btn-primary" onClick={() => (s.addStationOpen.value = true)}>
          <Plus size={17} aria-hidden="true" />
          Adicionar rádio
        </button>
      </PageHeader>

      <div class="station-toolbar">
        <label class="search-box">
          <Search size={16} aria-hidden="true" />
          <input
            type="search"
            value={s.search.value}
            placeholder="Buscar por rádio, cidade, região ou gênero"
            aria-label="Buscar por rádio, cidade, região ou gênero"
            onInput={(e) => (s.search.value = e.currentTarget.value)}
          />
        </label>
        <select aria-label="Filtrar por região" value={s.regionFilter.value} onChange={(e) => (s.regionFilter.value = e.currentTarget.value)}>
          <option value="">Todas as regiões</option>
          {s.regions.value.map((r) => (
            <option key={r} value={r}>
              {r}
            </option>
          ))}
        </select>
        <select aria-label="Filtrar por gênero" value={s.genreFilter.value} onChange={(e) => (s.genreFilter.value = e.currentTarget.value)}>
          <option value="">Todos os gêneros</option>
          {s.genres.value.map((g) => (
            <option key={g} value={g}>
              {g}
            </option>
          ))}
        </select>
        <select aria-label="Ordenar rádios" value={s.sort.value} onChange={(e) => (s.sort.value = e.currentTarget.value as SortOrder)}>
          <option value="name">Nome A–Z</option>
          <option value="newest">Mais recentes</option>
          <option value="frequency">Frequência</option>
        </select>
        <span class="station-count">{s.awaitingCatalogue.value ? '' : countLabel(visible.length, favorites)}</span>
      </div>

      {s.awaitingCatalogue.value ? (
        <StationPlaceholders />
      ) : visible.length > 0 ? (
        <StationGrid
          stations={visible}
          currentId={current?.id ?? null}
          clock={s.clock}
          onSelect={onSelect}
          onToggleFavorite={app.toggleFavorite}
          onReport={onReport}
          label={favorites ? 'Rádios favoritas' : 'Rádios'}
        />
      ) : favorites && s.favoriteCount.value === 0 ? (
        <EmptyState
          icon={Heart}
          title="Nenhuma rádio favorita"
          text="Marque o coração nos cartões para reunir aqui as rádios que você mais ouve."
        />
      ) : (
        <EmptyState icon={Heart} title="Nenhuma rádio encontrada" text="Ajuste a busca ou os filtros para encontrar outras rádios." />
      )}
    </div>
  );
}
