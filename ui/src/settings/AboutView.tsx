import { ExternalLink, Music, Radio, RefreshCw } from '../icons';
import { useApp } from '../core/context';
import { config } from '../shell/bridge';
import { updateFlow, updatesFromSystem } from '../update/feature';
import { UPDATE_TEXTS } from '../update/updateFlow';
import './settings.css';

export const APP_VERSION = '0.2.8';

export function AboutView() {
  const app = useApp();
  const checking = app.state.updateChecking.value;
  const siteLabel = config.site.replace(/^https?:\/\//i, '');
  return (
    <div class="about-view">
      <div class="about-mark">
        <Radio size={30} aria-hidden="true" />
      </div>
      <h1>Ondalume</h1>
      <p class="about-version">Versão {APP_VERSION} · Canal estável</p>
      <p class="about-text">
        O aplicativo oficial do Ondalume para ouvir e gravar suas estações favoritas com simplicidade e estabilidade.
      </p>
      <div class="about-actions">
        <a class="btn" href={config.site} target="_blank" rel="noopener noreferrer">
          {siteLabel} <ExternalLink size={15} aria-hidden="true" />
        </a>
        {!updatesFromSystem() && (
          <button type="button" class="btn btn-primary" disabled={checking} onClick={() => void updateFlow(app).checkForUpdate(true)}>
            <RefreshCw size={16} class={checking ? 'spin' : undefined} aria-hidden="true" /> {checking ? 'Verificando' : 'Verificar atualizações'}
          </button>
        )}
      </div>
      {updatesFromSystem() && (
        <p class="about-text" data-role="updates-from-system">
          {UPDATE_TEXTS.fromSystem}
        </p>
      )}
      <div class="about-feature">
        <Music size={22} aria-hidden="true" />
        <div>
          <span class="eyebrow">DISPONÍVEL NO APP</span>
          <strong>Músicas mais tocadas no Ondalume</strong>
          <p>Confira o ranking diário e acesse o site para ver outros períodos.</p>
        </div>
      </div>
    </div>
  );
}
