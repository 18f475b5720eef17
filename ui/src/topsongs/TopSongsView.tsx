import { ExternalLink, Music, RefreshCw } from '../icons';
import { useApp } from '../core/context';
import { EmptyState } from '../components/EmptyState';
import { PageHeader } from '../components/PageHeader';
import { config } from '../shell/bridge';
import type { CoverTable } from './types';
import { loadRankingNow } from './feature';
import { MovementBadge } from './MovementBadge';
import { SongCover } from './SongCover';
import { asHeldRanking, coverCheckOf, hasPlayCounts, updatedText } from './songs';
import type { HeldRanking, TopSongItem } from './types';
import './topsongs.css';
import { onFirstUse } from '../core/onFirstUse';

const plays = onFirstUse(() => new Intl.NumberFormat('pt-BR'));

function artistOf(item: TopSongItem): string {
  return item.artist !== '' ? item.artist : 'Artista não informado';
}

function Summary({ ranking, withPlays }: { ranking: HeldRanking; withPlays: boolean }) {
  return (
    <div class={withPlays ? 'songs-summary' : 'songs-summary no-plays'}>
      <div class="summary-cell">
        <span>SELEÇÃO</span>
        <strong>Top {ranking.items.length}</strong>
      </div>
      {withPlays && (
        <div class="summary-cell">
          <span>EXECUÇÕES</span>
          <strong>{plays().format(ranking.totalPlays)}</strong>
        </div>
      )}
      <div class="summary-cell summary-updated">
        <span>ATUALIZADO</span>
        <strong>{updatedText(ranking)}</strong>
      </div>
    </div>
  );
}

interface SongProps {
  item: TopSongItem;
  covers: CoverTable;
  withPlays: boolean;
}

function PodiumCard({ item, covers, withPlays }: SongProps) {
  return (
    <article class={`podium-song place-${item.rank}`}>
      <div class="podium-cover">
        <SongCover check={coverCheckOf(covers, item)} eager size={112} />
        <span class="podium-rank">{item.rank}</span>
      </div>
      <span class="podium-place">{item.rank === 1 ? 'MAIS TOCADA' : `${item.rank}ª POSIÇÃO`}</span>
      <strong class="podium-title">{item.title}</strong>
      <span class="podium-artist ellipsis">{artistOf(item)}</span>
      <footer class="podium-footer">
        {withPlays && <span>{plays().format(item.plays)} execuções </span>}
        <MovementBadge item={item} />
      </footer>
    </article>
  );
}

function SongRow({ item, covers, withPlays }: SongProps) {
  return (
    <li class="song-row">
      <SongCover check={coverCheckOf(covers, item)} eager={false} size={58} />
      <span class="song-rank">{item.rank}</span>
      <span class="song-text">
        <strong class="ellipsis">{item.title}</strong>
        <span class="ellipsis">{artistOf(item)}</span>
      </span>
      {withPlays && (
        <span class="song-plays">
          {plays().format(item.plays)} <small>execuções</small>
        </span>
      )}
      <MovementBadge item={item} />
    </li>
  );
}

/**
 * Where the songs come from, as the view tells it: the product's own ranking service, or (with
 * none configured) the public chart of the most-played songs in Brazil, which it names and
 * links to instead of speaking of stations the product does not monitor.
 */
function sourceOf(services: { api: string; site: string; chart: string }) {
  if (services.api !== '')
    return {
      subtitle: 'As músicas mais tocadas nas rádios monitoradas pelo Ondalume.',
      link: { href: services.site, text: 'Ver rankings no site' },
      note: 'Veja os rankings semanal, mensal e outros períodos no site do Ondalume.',
      loading: 'Buscando as músicas mais tocadas do Ondalume.',
    };
  return {
    subtitle: 'As músicas mais tocadas no Brasil, segundo o ranking público da Apple Music.',
    link: services.chart !== '' ? { href: services.chart, text: 'Ver o ranking público' } : null,
    note: 'Fonte: ranking público das músicas mais tocadas no Brasil (Apple Music).',
    loading: 'Buscando o ranking público das músicas mais tocadas no Brasil.',
  };
}

export function TopSongsView() {
  const app = useApp();
  const s = app.state;
  const ranking = asHeldRanking(s.ranking.value);
  const withPlays = ranking !== null && hasPlayCounts(ranking);
  const loading = s.rankingLoading.value;
  const covers = s.covers.value;
  const refresh = () => void loadRankingNow(app, true);
  const source = sourceOf(config);
  return (
    <div class="top-songs">
      <PageHeader eyebrow="RANKING DIÁRIO" title="Top músicas" subtitle={source.subtitle}>
        <button type="button" class="btn" onClick={refresh} disabled={loading}>
          <RefreshCw size={17} aria-hidden="true" class={loading ? 'spin' : undefined} />
          {loading ? 'Atualizando' : 'Atualizar'}
        </button>
        {source.link && (
          <a class="btn btn-primary" href={source.link.href} target="_blank" rel="noopener noreferrer">
            {source.link.text} <ExternalLink size={17} aria-hidden="true" />
          </a>
        )}
      </PageHeader>
      {ranking ? (
        <>
          <Summary ranking={ranking} withPlays={withPlays} />
          <div class="podium">
            {ranking.items.slice(0, 3).map((item) => (
              <PodiumCard key={item.rank} item={item} covers={covers} withPlays={withPlays} />
            ))}
          </div>
          {ranking.items.length > 3 && (
            <ol class="song-list">
              {ranking.items.slice(3).map((item) => (
                <SongRow key={item.rank} item={item} covers={covers} withPlays={withPlays} />
              ))}
            </ol>
          )}
          <p class="songs-note">{source.note}</p>
        </>
      ) : loading ? (
        <EmptyState icon={Music} title="Atualizando ranking" text={source.loading} />
      ) : (
        <EmptyState
          icon={Music}
          title="Ranking indisponível"
          text="O ranking diário aparecerá aqui assim que a conexão estiver disponível."
          action="Tentar novamente"
          onClick={refresh}
        />
      )}
    </div>
  );
}
