import { Check, Folder, Moon, Palette as PaletteIcon, RotateCcw, ShieldCheck, Sun, SunMoon } from '../icons';
import type { IconComponent } from '../icons';
import { useState } from 'preact/hooks';
import { useApp } from '../core/context';
import { PageHeader } from '../components/PageHeader';
import { recordingFeature } from '../recordings/feature';
import { listeningStatistics } from '../statistics/feature';
import { shownFolder } from '../recordings/folder';
import { DEFAULT_THEME, PALETTES, saveTheme, type Appearance } from '../theme/theme';
import './settings.css';

const APPEARANCE_BUTTONS: readonly { id: Appearance; label: string; icon: IconComponent }[] = [
  { id: 'light', label: 'Claro', icon: Sun },
  { id: 'dark', label: 'Escuro', icon: Moon },
  { id: 'auto', label: 'Automático', icon: SunMoon },
];

/** `onChange` answers the state after the change, which the switch then shows. */
function Switch({ checked, label, onChange }: { checked: boolean; label: string; onChange(on: boolean): boolean }) {
  return (
    <label class="setting-switch">
      <input
        type="checkbox"
        role="switch"
        aria-label={label}
        checked={checked}
        onChange={(e) => {
          const input = e.currentTarget;
          // a declined question leaves the state, and so the switch, as it was
          input.checked = onChange(input.checked);
        }}
      />
      <span class="setting-switch-track" aria-hidden="true" />
    </label>
  );
}

function Row({ title, caption, children }: { title: string; caption: string; children: preact.ComponentChildren }) {
  return (
    <div class="setting-row">
      <div>
        <strong>{title}</strong>
        <span class="setting-caption">{caption}</span>
      </div>
      {children}
    </div>
  );
}

function Section({ title, text, icon: Icon, children }: { title: string; text?: string; icon?: IconComponent; children: preact.ComponentChildren }) {
  return (
    <section class="settings-section">
      <header class="settings-section-head">
        <div>
          <h2>{title}</h2>
          {text && <p>{text}</p>}
        </div>
        {Icon && <Icon size={22} aria-hidden="true" />}
      </header>
      {children}
    </section>
  );
}

export function SettingsView() {
  const app = useApp();
  const s = app.state;
  const settings = s.settings.value;
  const theme = s.theme.value;
  // informational only: the recorder always reconnects; the switch starts on every time
  const [reconnect, setReconnect] = useState(true);
  const isDefault = theme.appearance === DEFAULT_THEME.appearance && theme.colorTheme === DEFAULT_THEME.colorTheme;

  return (
    <div class="settings-view">
      <PageHeader eyebrow="PREFERÊNCIAS" title="Configurações" />

      <Section title="Gravações">
        <span class="settings-label">Pasta de destino</span>
        <div class="folder-field">
          <Folder size={18} aria-hidden="true" />
          <span class="folder-text" data-role="recordings-folder">{shownFolder(settings.folder)}</span>
          <button type="button" class="btn" onClick={() => void recordingFeature(app).recorder.chooseRecordingsFolder()}>
            Alterar
          </button>
        </div>
        <Row title="Formato de áudio" caption="Conversão uniforme para todas as rádios">
          <span class="setting-value">MP3 · 192 kbps</span>
        </Row>
        <Row title="Reconexão automática" caption="Tenta retomar quando a internet oscilar">
          <Switch checked={reconnect} label="Reconexão automática" onChange={(on) => (setReconnect(on), on)} />
        </Row>
      </Section>

      <Section
        title="Privacidade e estatísticas"
        text="Participação opcional para melhorar o catálogo e identificar falhas recorrentes."
        icon={ShieldCheck}
      >
        <Row title="Estatísticas anônimas" caption={settings.anonymousStatisticsEnabled ? 'Ativadas por você' : 'Desligadas por padrão'}>
          <Switch
            checked={settings.anonymousStatisticsEnabled}
            label="Estatísticas anônimas"
            onChange={(on) => {
              listeningStatistics(app).setConsent(on, { confirm: (q) => window.confirm(q), notify: app.notices.showNotice });
              return s.settings.value.anonymousStatisticsEnabled;
            }}
          />
        </Row>
        <div class="privacy-summary">
          <strong>Quando ativadas, agregamos apenas no seu computador:</strong>
          <ul>
            <li>ID público da rádio selecionada;</li>
            <li>escuta contínua confirmada após 30 segundos;</li>
            <li>falhas técnicas: rede, formato, decodificador ou outra;</li>
            <li>versão do aplicativo e do sistema.</li>
          </ul>
          <strong>Não coletamos:</strong>
          <p>
            nome, e-mail, conta, localização, IP no envio, identificação do computador, favoritos, gravações, músicas, URLs de stream ou áudio.
          </p>
        </div>
        {settings.anonymousStatisticsEnabled && (
          <p class="privacy-status" data-role="statistics-status">
            Os resumos ficam somente neste computador até o servidor aceitar o contrato de envio.
          </p>
        )}
        <p class="privacy-note">Desativar apaga imediatamente os resumos que ainda não foram enviados.</p>
      </Section>

      <Section title="Aparência" text="Escolha a luminosidade e a combinação de cores do aplicativo." icon={PaletteIcon}>
        <span class="settings-label">Modo</span>
        <div class="appearance-options">
          {APPEARANCE_BUTTONS.map(({ id, label, icon: Icon }) => {
            const on = theme.appearance === id;
            return (
              <button type="button" class={on ? 'choice on' : 'choice'} aria-pressed={on} onClick={() => saveTheme({ ...theme, appearance: id })}>
                <Icon size={18} aria-hidden="true" />
                <span>{label}</span>
                {on && <Check size={16} class="choice-check" aria-hidden="true" />}
              </button>
            );
          })}
        </div>
        <span class="settings-label">Combinação de cores</span>
        <div class="palette-options">
          {PALETTES.map((p) => {
            const on = theme.colorTheme === p.id;
            return (
              <button type="button" class={on ? 'choice palette on' : 'choice palette'} aria-pressed={on} onClick={() => saveTheme({ ...theme, colorTheme: p.id })}>
                <span class="swatches" aria-hidden="true">
                  {p.swatches.map((c) => (
                    <span class="swatch" style={{ background: c }} />
                  ))}
                </span>
                <span class="palette-text">
                  <strong>{p.label}</strong>
                  <span>{p.description}</span>
                </span>
                {on && <Check size={16} class="choice-check" aria-hidden="true" />}
              </button>
            );
          })}
        </div>
        <div class="settings-footer">
          <button type="button" class="btn" disabled={isDefault} onClick={() => saveTheme(DEFAULT_THEME)}>
            <RotateCcw size={16} aria-hidden="true" /> Restaurar padrão
          </button>
        </div>
      </Section>
    </div>
  );
}
