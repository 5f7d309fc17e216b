// The glyphs of the 60 stickers: Fluent System Icons (MIT), read as SVG text when the page's code
// is built and reduced to their path data, so nothing of the files is ever parsed as markup.
import okSvg from "@fluentui/svg-icons/icons/checkmark_circle_20_filled.svg?raw";
import noSvg from "@fluentui/svg-icons/icons/dismiss_circle_20_filled.svg?raw";
import askSvg from "@fluentui/svg-icons/icons/question_circle_20_filled.svg?raw";
import alertSvg from "@fluentui/svg-icons/icons/error_circle_20_filled.svg?raw";
import warnSvg from "@fluentui/svg-icons/icons/warning_20_filled.svg?raw";
import infoSvg from "@fluentui/svg-icons/icons/info_20_filled.svg?raw";
import playSvg from "@fluentui/svg-icons/icons/play_circle_20_filled.svg?raw";
import pauseSvg from "@fluentui/svg-icons/icons/pause_circle_20_filled.svg?raw";
import plusSvg from "@fluentui/svg-icons/icons/add_circle_20_filled.svg?raw";
import minusSvg from "@fluentui/svg-icons/icons/subtract_circle_20_filled.svg?raw";
import upSvg from "@fluentui/svg-icons/icons/arrow_circle_up_20_filled.svg?raw";
import downSvg from "@fluentui/svg-icons/icons/arrow_circle_down_20_filled.svg?raw";
import nextSvg from "@fluentui/svg-icons/icons/arrow_circle_right_20_filled.svg?raw";
import lockSvg from "@fluentui/svg-icons/icons/lock_closed_20_filled.svg?raw";
import shieldSvg from "@fluentui/svg-icons/icons/shield_checkmark_20_filled.svg?raw";
import starSvg from "@fluentui/svg-icons/icons/star_20_filled.svg?raw";
import heartSvg from "@fluentui/svg-icons/icons/heart_20_filled.svg?raw";
import flagSvg from "@fluentui/svg-icons/icons/flag_20_filled.svg?raw";
import pinSvg from "@fluentui/svg-icons/icons/pin_20_filled.svg?raw";
import ideaSvg from "@fluentui/svg-icons/icons/lightbulb_20_filled.svg?raw";
import fireSvg from "@fluentui/svg-icons/icons/fire_20_filled.svg?raw";
import targetSvg from "@fluentui/svg-icons/icons/target_arrow_20_filled.svg?raw";
import trophySvg from "@fluentui/svg-icons/icons/trophy_20_filled.svg?raw";
import likeSvg from "@fluentui/svg-icons/icons/thumb_like_20_filled.svg?raw";
import dislikeSvg from "@fluentui/svg-icons/icons/thumb_dislike_20_filled.svg?raw";
import rocketSvg from "@fluentui/svg-icons/icons/rocket_20_filled.svg?raw";
import searchSvg from "@fluentui/svg-icons/icons/search_20_filled.svg?raw";
import bugSvg from "@fluentui/svg-icons/icons/bug_20_filled.svg?raw";
import giftSvg from "@fluentui/svg-icons/icons/gift_20_filled.svg?raw";
import leafSvg from "@fluentui/svg-icons/icons/leaf_one_20_filled.svg?raw";
import clockSvg from "@fluentui/svg-icons/icons/clock_20_filled.svg?raw";
import calSvg from "@fluentui/svg-icons/icons/calendar_ltr_20_filled.svg?raw";
import personSvg from "@fluentui/svg-icons/icons/person_20_filled.svg?raw";
import peopleSvg from "@fluentui/svg-icons/icons/people_20_filled.svg?raw";
import moneySvg from "@fluentui/svg-icons/icons/money_20_filled.svg?raw";
import trendSvg from "@fluentui/svg-icons/icons/data_trending_20_filled.svg?raw";
import chartSvg from "@fluentui/svg-icons/icons/chart_multiple_20_filled.svg?raw";
import briefSvg from "@fluentui/svg-icons/icons/briefcase_20_filled.svg?raw";
import docSvg from "@fluentui/svg-icons/icons/document_20_filled.svg?raw";
import linkSvg from "@fluentui/svg-icons/icons/link_20_filled.svg?raw";
import mailSvg from "@fluentui/svg-icons/icons/mail_20_filled.svg?raw";
import callSvg from "@fluentui/svg-icons/icons/call_20_filled.svg?raw";
import chatSvg from "@fluentui/svg-icons/icons/chat_20_filled.svg?raw";
import codeSvg from "@fluentui/svg-icons/icons/code_20_filled.svg?raw";
import buildingSvg from "@fluentui/svg-icons/icons/building_20_filled.svg?raw";
import homeSvg from "@fluentui/svg-icons/icons/home_20_filled.svg?raw";
import bookSvg from "@fluentui/svg-icons/icons/book_20_filled.svg?raw";
import gradSvg from "@fluentui/svg-icons/icons/hat_graduation_20_filled.svg?raw";
import labSvg from "@fluentui/svg-icons/icons/beaker_20_filled.svg?raw";
import cartSvg from "@fluentui/svg-icons/icons/cart_20_filled.svg?raw";
import foodSvg from "@fluentui/svg-icons/icons/food_20_filled.svg?raw";
import carSvg from "@fluentui/svg-icons/icons/vehicle_car_20_filled.svg?raw";
import planeSvg from "@fluentui/svg-icons/icons/airplane_20_filled.svg?raw";
import sunSvg from "@fluentui/svg-icons/icons/weather_sunny_20_filled.svg?raw";
import musicSvg from "@fluentui/svg-icons/icons/music_note_2_20_filled.svg?raw";
import cameraSvg from "@fluentui/svg-icons/icons/camera_20_filled.svg?raw";
import videoSvg from "@fluentui/svg-icons/icons/video_20_filled.svg?raw";
import smileSvg from "@fluentui/svg-icons/icons/emoji_20_filled.svg?raw";
import laughSvg from "@fluentui/svg-icons/icons/emoji_laugh_20_filled.svg?raw";
import sadSvg from "@fluentui/svg-icons/icons/emoji_sad_20_filled.svg?raw";

/** Each sticker key's glyph file, as text. */
export const glyphFiles: Record<string, string> = {
  ok: okSvg,
  no: noSvg,
  ask: askSvg,
  alert: alertSvg,
  warn: warnSvg,
  info: infoSvg,
  play: playSvg,
  pause: pauseSvg,
  plus: plusSvg,
  minus: minusSvg,
  up: upSvg,
  down: downSvg,
  next: nextSvg,
  lock: lockSvg,
  shield: shieldSvg,
  star: starSvg,
  heart: heartSvg,
  flag: flagSvg,
  pin: pinSvg,
  idea: ideaSvg,
  fire: fireSvg,
  target: targetSvg,
  trophy: trophySvg,
  like: likeSvg,
  dislike: dislikeSvg,
  rocket: rocketSvg,
  search: searchSvg,
  bug: bugSvg,
  gift: giftSvg,
  leaf: leafSvg,
  clock: clockSvg,
  cal: calSvg,
  person: personSvg,
  people: peopleSvg,
  money: moneySvg,
  trend: trendSvg,
  chart: chartSvg,
  brief: briefSvg,
  doc: docSvg,
  link: linkSvg,
  mail: mailSvg,
  call: callSvg,
  chat: chatSvg,
  code: codeSvg,
  building: buildingSvg,
  home: homeSvg,
  book: bookSvg,
  grad: gradSvg,
  lab: labSvg,
  cart: cartSvg,
  food: foodSvg,
  car: carSvg,
  plane: planeSvg,
  sun: sunSvg,
  music: musicSvg,
  camera: cameraSvg,
  video: videoSvg,
  smile: smileSvg,
  laugh: laughSvg,
  sad: sadSvg,
};
